// links: botblocks_resources botblocks_shell botblocks_engine
// Bundles, the bundle index and the permission reply come from the servers: any bytes must be
// read or refused without a crash; a bundle that loads must rebuild to bytes that load the same.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/engine/assets/AssetBundle.h"
#include "platform/engine/assets/AssetBundleManifest.h"
#include "resources/ValidData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (auto b = engine::AssetBundle::LoadFromMemory(data, size)) {
        engine::AssetBundleWriter w;
        for (const auto& a : b->LoadAllAssets())
            if (!w.Add(a->name, a->kind, a->bytes)) __builtin_trap();
        auto again = engine::AssetBundle::LoadFromMemory(w.Build());
        if (!again || again->GetAllAssetNames() != b->GetAllAssetNames()) __builtin_trap();
        for (const auto& a : b->LoadAllAssets())
            if (a->kind == engine::AssetKind::Index)
                if (auto m = engine::AssetBundleManifest::FromAsset(*a))
                    for (const auto& name : m->GetAllAssetBundles()) m->GetAllDependencies(name);
    }
    std::string text(reinterpret_cast<const char*>(data), size);
    if (auto m = engine::AssetBundleManifest::FromJson(text))
        for (const auto& name : m->GetAllAssetBundles()) m->GetAllDependencies(name);
    std::string err;
    if (auto v = resources::ValidData::Parse(text, err)) (void)v->IsAllowed();
    return 0;
}
