/*
 * Keeps one process-wide table that maps a C++ type to its file extensions and its converter. The
 * raw and text types are put in when the table is first used, and later registrations join or
 * replace them through Add. Lookups and changes take the same mutex, which is released before a
 * caller uses the returned entry.
 */
#include "resources/AssetTypes.h"

#include <mutex>
#include <unordered_map>

namespace resources {
namespace {

std::unordered_map<std::type_index, AssetTypeInfo>& Registry() {
    static std::unordered_map<std::type_index, AssetTypeInfo> r = [] {
        std::unordered_map<std::type_index, AssetTypeInfo> m;
        AssetTypeInfo raw;
        raw.type = typeid(engine::BundleAsset);
        raw.extensions = {"", ".bytes", ".bin", ".json", ".txt", ".png", ".lua"};
        raw.convert = [](const engine::BundleAsset& a) {
            return std::make_shared<engine::BundleAsset>(a.name, a.kind, a.bytes);
        };
        m.emplace(raw.type, raw);
        AssetTypeInfo text;
        text.type = typeid(engine::TextAsset);
        text.extensions = {".txt", ".json", ".lua", ".csv", ".bytes", ""};
        text.convert = [](const engine::BundleAsset& a) -> std::shared_ptr<engine::Object> {
            // A null result tells the caller that this asset has no text form, so a search by name
            // can go on to another asset.
            if (a.kind == engine::AssetKind::Picture || a.kind == engine::AssetKind::Index) return nullptr;
            return std::make_shared<engine::TextAsset>(a.name, a.text());
        };
        m.emplace(text.type, text);
        return m;
    }();
    return r;
}

std::mutex& Lock() {
    static std::mutex m;
    return m;
}

}  // namespace

const AssetTypeInfo* AssetTypes::Find(std::type_index type) {
    std::lock_guard l(Lock());
    auto& r = Registry();
    auto it = r.find(type);
    // The address stays valid after unlocking because entries are not erased and unordered_map
    // keeps elements in place when it rehashes.
    return it == r.end() ? nullptr : &it->second;
}

const AssetTypeInfo* AssetTypes::SpriteType() {
    std::lock_guard l(Lock());
    // Map order is unspecified, so with several sprite types registered any of them may be
    // returned.
    for (auto& [t, info] : Registry())
        if (info.isSprite) return &info;
    return nullptr;
}

void AssetTypes::Add(AssetTypeInfo info) {
    std::lock_guard l(Lock());
    Registry()[info.type] = std::move(info);
}

engine::AssetKind AssetTypes::KindOfExtension(const std::string& ext) {
    if (ext == ".png") return engine::AssetKind::Picture;
    if (ext == ".json" || ext == ".prefab") return engine::AssetKind::Layout;
    if (ext == ".txt" || ext == ".lua" || ext == ".csv") return engine::AssetKind::Text;
    return engine::AssetKind::Raw;
}

}  // namespace resources
