#include "ui/UiAssets.h"

#include <mutex>

#include "platform/engine/prefab/Prefab.h"
#include "platform/engine/render/Sprite.h"
#include "resources/AssetTypes.h"
// Their layout names register when this file is linked (the view manager links it).
#include "ui/BaseView.h"
#include "ui/ErrorView.h"
#include "ui/LocalizedText.h"
#include "ui/PasswordView.h"
#include "ui/ToastPanel.h"

namespace ui {

void UiAssets::Register() {
    static std::once_flag once;
    std::call_once(once, [] {
        resources::AssetTypes::Register<engine::Prefab>(
            {".json", ".prefab"}, false, [](const engine::BundleAsset& a) -> std::shared_ptr<engine::Prefab> {
                if (a.kind == engine::AssetKind::Picture || a.kind == engine::AssetKind::Index) return nullptr;
                return engine::Prefab::Parse(a.text());
            });
        resources::AssetTypes::Register<engine::Sprite>(
            {".png"}, true, [](const engine::BundleAsset& a) -> std::shared_ptr<engine::Sprite> {
                if (a.kind != engine::AssetKind::Picture && a.kind != engine::AssetKind::Raw) return nullptr;
                return engine::Sprite::FromPng(a.bytes);
            });
    });
}

}  // namespace ui
