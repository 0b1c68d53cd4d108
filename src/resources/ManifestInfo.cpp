/*
 * Keeps the resource entries of a manifest in a map that remembers insertion order, and compares,
 * prints and searches such manifests. AssetDic holds each key twice, in _order for the sequence
 * and in _index for fast lookup, and each change must touch both. ManifestInfo walks the keys in
 * order, so its search result and its text follow the insertion order.
 */
#include "resources/ManifestInfo.h"

#include <algorithm>
#include <cctype>

namespace resources {

const AssetInfo* AssetDic::Find(const std::string& key) const {
    auto it = _index.find(key);
    return it == _index.end() ? nullptr : &it->second;
}

// The pointer refers to the entry inside the map. Adding other keys does not move it, but removing
// this key or clearing the map leaves it dangling.
AssetInfo* AssetDic::Find(const std::string& key) {
    auto it = _index.find(key);
    return it == _index.end() ? nullptr : &it->second;
}

// Overwriting an existing key leaves _order alone, so the entry keeps its position; a new key goes
// to the end of _order and into _index.
void AssetDic::Set(const std::string& key, AssetInfo info) {
    auto it = _index.find(key);
    if (it != _index.end()) {
        it->second = std::move(info);
        return;
    }
    _order.push_back(key);
    _index.emplace(key, std::move(info));
}

bool AssetDic::Add(const std::string& key, AssetInfo info) {
    if (Contains(key)) return false;
    Set(key, std::move(info));
    return true;
}

bool AssetDic::Remove(const std::string& key) {
    if (!_index.erase(key)) return false;
    // Linear search through the order list, so the cost grows with the number of entries.
    _order.erase(std::find(_order.begin(), _order.end(), key));
    return true;
}

void AssetDic::Clear() {
    _order.clear();
    _index.clear();
}

// Order counts: the same entries inserted as a, b and as b, a are not equal. Once the key lists
// match, at() finds each key in both maps.
bool AssetDic::operator==(const AssetDic& o) const {
    if (_order != o._order) return false;
    for (const auto& k : _order)
        if (!(_index.at(k) == o._index.at(k))) return false;
    return true;
}

std::optional<std::string> ManifestInfo::GetAssetBundlePathByRealPath(const std::string& path) const {
    std::string lower = path;
    // The unsigned char parameter matters, since tolower is undefined for negative char values,
    // which bytes above 127 can be.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const auto& k : assetDic.Keys()) {
        const auto& list = assetDic.Find(k)->_filePathList;
        // List entries are compared as stored, so one that contains upper-case letters cannot
        // match.
        if (std::find(list.begin(), list.end(), lower) != list.end()) return k;
    }
    return std::nullopt;
}

std::string ManifestInfo::ToString() const {
    std::string s = "[ManifestInfo:appVersion:" + appVersion + ",version:" + version + ",assetDic:{";
    assetDic.ForEach([&](const std::string&, const AssetInfo& a) { s += a.ToString() + ";"; });
    return s + "}]";
}

bool ManifestInfo::SameAs(const ManifestInfo& o) const {
    if (appVersion != o.appVersion || version != o.version || !(assetDic == o.assetDic)) return false;
    for (const auto& k : assetDic.Keys()) {
        const auto* a = assetDic.Find(k);
        // Never null here: the equality test above has already shown that both sides hold the same
        // keys.
        const auto* b = o.assetDic.Find(k);
        if (a->_filePathList != b->_filePathList || a->_suffix != b->_suffix || a->_createDate != b->_createDate ||
            a->_length != b->_length)
            return false;
    }
    return true;
}

}  // namespace resources
