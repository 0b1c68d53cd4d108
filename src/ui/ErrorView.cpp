/*
 * Shows an error message in a text element and closes the view through UIManager on a button
 * click.
 */
#include "ui/ErrorView.h"

#include "platform/engine/scene/PrefabArchive.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Text.h"
#include "ui/UIManager.h"

namespace ui {

void ErrorView::Awake() {
    BaseView::Awake();
    if (closeBtn) closeBtn->onClick.Add(engine::Delegate<void()>::Member(this, &ErrorView::OnClickCloseBtn));
}

void ErrorView::SetErrorDesc(const std::string& errorDesc) {
    // Without a text element in the layout the message is dropped silently; the view still opens
    // and closes.
    if (strDesc) strDesc->SetText(errorDesc);
}

void ErrorView::OnClickCloseBtn() {
    if (auto* mgr = UIManager::instance()) mgr->CloseView(PATH);
}

void ErrorView::Transfer(engine::PrefabArchive& a) {
    a.Field("strDesc", strDesc);
    a.Field("closeBtn", closeBtn);
}

}  // namespace ui
