#pragma once
// AssetBundleManifest: the bundle index — every bundle's direct dependencies. Stored as the
// asset "AssetBundleManifest" (kind Index) of a bundle file named after the resource version:
//   {"bundles": {"ui/main.ab": ["ui/common.ab"], "ui/common.ab": []}}
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/assets/BundleAsset.h"
#include "platform/engine/core/Object.h"

namespace engine {

class AssetBundleManifest : public Object {
public:
    static constexpr const char* ASSET_NAME = "AssetBundleManifest";

    static std::shared_ptr<AssetBundleManifest> FromAsset(const BundleAsset& asset, std::string* error = nullptr);
    static std::shared_ptr<AssetBundleManifest> FromJson(const std::string& json, std::string* error = nullptr);
    std::string ToJson() const;
    // The index bundle's bytes (one asset "AssetBundleManifest").
    std::vector<uint8_t> ToBundleBytes() const;

    void SetDependencies(const std::string& bundle, std::vector<std::string> deps) { _deps[bundle] = std::move(deps); }
    std::vector<std::string> GetAllAssetBundles() const;
    std::vector<std::string> GetDirectDependencies(const std::string& bundle) const;
    // Every bundle `bundle` needs, dependencies of dependencies included, each once, deepest first;
    // cycles are cut.
    std::vector<std::string> GetAllDependencies(const std::string& bundle) const;

private:
    std::map<std::string, std::vector<std::string>> _deps;
};

}  // namespace engine
