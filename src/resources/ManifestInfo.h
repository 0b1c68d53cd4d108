#pragma once
// ManifestInfo: a set of resources: application version, resource version and the entries,
// keyed by sub-path in insertion order.
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "resources/AssetInfo.h"

namespace resources {

// Map from sub-path to entry that keeps insertion order.
class AssetDic {
public:
    size_t size() const { return _order.size(); }
    bool empty() const { return _order.empty(); }
    bool Contains(const std::string& key) const { return _index.count(key) != 0; }
    const AssetInfo* Find(const std::string& key) const;
    AssetInfo* Find(const std::string& key);
    // Adds, or replaces in place keeping the position.
    void Set(const std::string& key, AssetInfo info);
    // Adds; false when the key is already there.
    bool Add(const std::string& key, AssetInfo info);
    bool Remove(const std::string& key);
    void Clear();
    // Entries in order.
    const std::vector<std::string>& Keys() const { return _order; }
    template <typename F>
    void ForEach(F&& f) const {
        for (const auto& k : _order) f(k, _index.at(k));
    }

    bool operator==(const AssetDic& o) const;

private:
    std::vector<std::string> _order;
    std::unordered_map<std::string, AssetInfo> _index;
};

class ManifestInfo {
public:
    std::string appVersion;
    std::string version;
    AssetDic assetDic;

    // Sub-path of the first entry whose asset list holds `path` in lower case.
    std::optional<std::string> GetAssetBundlePathByRealPath(const std::string& path) const;
    std::string ToString() const;

    // Full comparison (versions, entries with every field).
    bool SameAs(const ManifestInfo& o) const;
};

}  // namespace resources
