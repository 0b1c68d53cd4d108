#pragma once
// AssetTypes: the asset types the resource manager can hand out, and how each is made from a
// stored asset (a bundle entry or a packaged file). Text and raw assets are built in; the UI
// layer registers its layouts and pictures at start:
//
//   AssetTypes::Register<engine::Sprite>({".png"}, /*isSprite=*/true,
//       [](const engine::BundleAsset& a) { return engine::Sprite::FromPng(a.bytes); });
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/engine/assets/BundleAsset.h"

namespace resources {

struct AssetTypeInfo {
    std::type_index type = typeid(void);
    std::vector<std::string> extensions;  // packaged files tried in order: path + extension
    bool isSprite = false;                // sprites are found by their folder
    // None when the stored asset is not of this type.
    std::function<std::shared_ptr<engine::Object>(const engine::BundleAsset&)> convert;
};

class AssetTypes {
public:
    template <typename T, typename F>
    static void Register(std::vector<std::string> extensions, bool isSprite, F&& convert) {
        AssetTypeInfo info;
        info.type = typeid(T);
        info.extensions = std::move(extensions);
        info.isSprite = isSprite;
        info.convert = [c = std::forward<F>(convert)](const engine::BundleAsset& a) -> std::shared_ptr<engine::Object> {
            return c(a);
        };
        Add(std::move(info));
    }
    // The registration of a type; none when it is not registered.
    static const AssetTypeInfo* Find(std::type_index type);
    template <typename T>
    static const AssetTypeInfo* Find() {
        return Find(typeid(T));
    }
    static void Add(AssetTypeInfo info);
    // The registered picture type (isSprite); none before the UI layer registers one.
    static const AssetTypeInfo* SpriteType();
    // Asset kind a packaged file's extension gives.
    static engine::AssetKind KindOfExtension(const std::string& ext);
};

}  // namespace resources
