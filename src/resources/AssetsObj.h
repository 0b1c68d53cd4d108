#pragma once
// AssetsObj: the assets loaded from one bundle (or one packaged resource), handed out by name
// and type. Typed forms are made on first request and kept.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/engine/assets/BundleAsset.h"
#include "resources/AssetTypes.h"

namespace resources {

class AssetsObj : public engine::Object {
public:
    AssetsObj() : _assetsList(std::vector<std::shared_ptr<engine::BundleAsset>>{}) {}
    // From an asset array; none logs "assets is null !!" and holds no list.
    explicit AssetsObj(const std::vector<std::shared_ptr<engine::BundleAsset>>* assets);

    std::optional<std::vector<std::shared_ptr<engine::BundleAsset>>> _assetsList;

    std::shared_ptr<engine::Object> GetAssetByName(const std::string& name, const AssetTypeInfo& type);
    template <typename T>
    std::shared_ptr<T> GetAssetByName(const std::string& name) {
        const AssetTypeInfo* t = AssetTypes::Find<T>();
        return t ? std::dynamic_pointer_cast<T>(GetAssetByName(name, *t)) : nullptr;
    }
    // Adds an already typed asset (packaged resources).
    void AddTyped(const std::shared_ptr<engine::BundleAsset>& raw, std::type_index type, std::shared_ptr<engine::Object> obj);
    void Clear();
    size_t Count() const { return _assetsList ? _assetsList->size() : 0; }
    std::string ToString() const;

private:
    std::map<std::pair<const engine::BundleAsset*, std::type_index>, std::shared_ptr<engine::Object>> _typed;
};

}  // namespace resources
