/*
 * Supplies the two converters that turn a bundle asset's content into a layout or a sprite. A
 * converter answers null for content it cannot use, and only a layout that fails to parse is
 * logged.
 */
#include "ui/UiAssets.h"

#include <mutex>
#include <string>

#include "platform/engine/prefab/Prefab.h"
#include "platform/engine/render/Sprite.h"
#include "resources/AssetTypes.h"
#include "shell/DebugUtil.h"
// Their layout names register when this file is linked (the view manager links it).
#include "ui/BaseView.h"
#include "ui/ErrorView.h"
#include "ui/LocalizedText.h"
#include "ui/PasswordView.h"
#include "ui/ToastPanel.h"

namespace ui {

void UiAssets::Register() {
    static std::once_flag once;
    // Callers may repeat the call freely: UIManager does so in Awake and before each layout load.
    std::call_once(once, [] {
        resources::AssetTypes::Register<engine::Prefab>(
            {".json", ".prefab"}, false, [](const engine::BundleAsset& a) -> std::shared_ptr<engine::Prefab> {
                // Pictures and indexes are turned down before their content is parsed as layout
                // text, so they cause no error line.
                if (a.kind == engine::AssetKind::Picture || a.kind == engine::AssetKind::Index) return nullptr;
                std::string err;
                auto prefab = engine::Prefab::Parse(a.text(), &err);
                if (!prefab) shell::DebugUtil::MyLogError("layout {0} is not valid: {1}", a.name, err);
                return prefab;
            });
        resources::AssetTypes::Register<engine::Sprite>(
            {".png"}, true, [](const engine::BundleAsset& a) -> std::shared_ptr<engine::Sprite> {
                if (a.kind != engine::AssetKind::Picture && a.kind != engine::AssetKind::Raw) return nullptr;
                return engine::Sprite::FromPng(a.bytes);
            });
    });
}

}  // namespace ui
