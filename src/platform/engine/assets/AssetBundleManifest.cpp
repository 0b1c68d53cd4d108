/*
 * Converts the dependency map to and from JSON and answers queries on it. ToBundleBytes wraps the
 * JSON as the single asset of a bundle, and FromAsset leads such an asset back to FromJson.
 */
#include "platform/engine/assets/AssetBundleManifest.h"

#include <functional>
#include <nlohmann/json.hpp>
#include <set>

#include "platform/engine/assets/AssetBundle.h"

namespace engine {

std::shared_ptr<AssetBundleManifest> AssetBundleManifest::FromAsset(const BundleAsset& asset, std::string* error) {
    if (asset.kind != AssetKind::Index) {
        if (error) *error = "asset is not a bundle index";
        return nullptr;
    }
    return FromJson(asset.text(), error);
}

std::shared_ptr<AssetBundleManifest> AssetBundleManifest::FromJson(const std::string& json, std::string* error) {
    try {
        auto j = nlohmann::json::parse(json);
        auto m = std::make_shared<AssetBundleManifest>();
        // at() throws when "bundles" is missing, and get() when a value is not a list of strings;
        // the partly filled index is then discarded and null returned.
        for (auto& [k, v] : j.at("bundles").items()) m->_deps[k] = v.get<std::vector<std::string>>();
        return m;
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return nullptr;
    }
}

std::string AssetBundleManifest::ToJson() const {
    nlohmann::json j;
    // Creates the key even for an empty index, since FromJson refuses text without it.
    j["bundles"] = nlohmann::json::object();
    for (auto& [k, v] : _deps) j["bundles"][k] = v;
    return j.dump();
}

std::vector<uint8_t> AssetBundleManifest::ToBundleBytes() const {
    AssetBundleWriter w;
    std::string s = ToJson();
    w.Add(ASSET_NAME, AssetKind::Index, std::vector<uint8_t>(s.begin(), s.end()));
    return w.Build();
}

std::vector<std::string> AssetBundleManifest::GetAllAssetBundles() const {
    std::vector<std::string> out;
    for (auto& [k, v] : _deps) out.push_back(k);
    return out;
}

std::vector<std::string> AssetBundleManifest::GetDirectDependencies(const std::string& bundle) const {
    auto it = _deps.find(bundle);
    // An unknown bundle counts as having no dependencies, so GetAllDependencies treats it as a
    // leaf.
    return it == _deps.end() ? std::vector<std::string>{} : it->second;
}

std::vector<std::string> AssetBundleManifest::GetAllDependencies(const std::string& bundle) const {
    std::vector<std::string> out;
    // Starting with the bundle itself keeps it out of its own result when a cycle leads back to
    // it.
    std::set<std::string> seen{bundle};
    std::function<void(const std::string&)> visit = [&](const std::string& b) {
        for (const auto& d : GetDirectDependencies(b)) {
            if (!seen.insert(d).second) continue;
            visit(d);
            // Added after its own dependencies: if A needs B and B needs C, the result for A is C,
            // B.
            out.push_back(d);
        }
    };
    visit(bundle);
    return out;
}

}  // namespace engine
