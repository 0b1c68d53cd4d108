/*
 * Holds the raw assets of one bundle and turns them into typed objects on request, caching each
 * result by raw asset and type so that repeated requests share one object. An absent list differs
 * from an empty one in storage, but both find nothing.
 */
#include "resources/AssetsObj.h"

#include "shell/DebugUtil.h"

namespace resources {

AssetsObj::AssetsObj(const std::vector<std::shared_ptr<engine::BundleAsset>>* assets) {
    if (!assets) {
        shell::DebugUtil::MyLogError("assets is null !!");
        return;
    }
    _assetsList = *assets;
}

std::shared_ptr<engine::Object> AssetsObj::GetAssetByName(const std::string& name, const AssetTypeInfo& type) {
    if (!_assetsList) return nullptr;
    for (auto& a : *_assetsList) {
        if (!a || a->name != name) continue;
        auto key = std::make_pair(static_cast<const engine::BundleAsset*>(a.get()), type.type);
        if (auto it = _typed.find(key); it != _typed.end()) return it->second;
        // Without a converter, or when conversion gives null, the search goes on, so a later asset
        // with the same name can still match.
        if (!type.convert) continue;
        if (auto obj = type.convert(*a)) {
            _typed[key] = obj;
            return obj;
        }
    }
    return nullptr;
}

void AssetsObj::AddTyped(const std::shared_ptr<engine::BundleAsset>& raw, std::type_index type,
                         std::shared_ptr<engine::Object> obj) {
    if (!_assetsList) _assetsList.emplace();
    _assetsList->push_back(raw);
    // Fills the cache directly, so GetAssetByName returns this object without running a converter.
    _typed[{raw.get(), type}] = std::move(obj);
}

void AssetsObj::Clear() {
    // The keys are raw addresses of assets in the list; left behind, one could match a new asset
    // placed at the same address.
    _typed.clear();
    _assetsList.reset();
}

std::string AssetsObj::ToString() const {
    std::string s = "AssetsObj:[_assetsList count:" + std::to_string(_assetsList ? _assetsList->size() : 0);
    if (_assetsList)
        for (auto& a : *_assetsList) {
            s += ",";
            if (a) s += a->name;
        }
    return s + "]";
}

}  // namespace resources
