/*
 * Gives the project dialogs their shared canvas scaling, tips and closing by path.
 */
#include "editor/dialogs/ProjectDialogView.h"

#include "editor/views/AutoDestroyTipsView.h"
#include "platform/engine/render/Screen.h"
#include "platform/engine/ui/Canvas.h"
#include "ui/Localization.h"
#include "ui/UIManager.h"

namespace editor::dialogs {

void ProjectDialogView::ResetCanvasScaler() {
    BaseView::ResetCanvasScaler();
    if (!canvasScaler) return;
    const float w = static_cast<float>(engine::Screen::width()), h = static_cast<float>(engine::Screen::height());
    // The limit is 1280 / 800 = 1.6: 1920x1080 (1.78) takes the wide reference, 1024x768 (1.33)
    // the narrow one, scaled by width to 1024 / 1000 = 1.024. Testing the height first avoids
    // dividing by zero.
    if (h <= 0 || w / h >= WIDE_WIDTH / WIDE_HEIGHT) {
        canvasScaler->referenceResolution = {WIDE_WIDTH, WIDE_HEIGHT};
    } else {
        canvasScaler->referenceResolution = {NARROW_WIDTH, WIDE_HEIGHT};
        canvasScaler->matchWidthOrHeight = 0;
    }
    engine::Canvas::UpdateRootCanvases();
}

void ProjectDialogView::ShowTip(const std::string& key) { views::AutoDestroyTipsView::Open(ui::Localization::Get(key)); }

void ProjectDialogView::CloseView(const std::string& path) {
    auto* mgr = ui::UIManager::instance();
    // A path that is not open is ignored.
    if (mgr && mgr->GetView(path)) mgr->CloseView(path);
}

}  // namespace editor::dialogs
