/*
 * Edits one stored setting from an input field. OpenView goes through UIManager, Awake wires the
 * two buttons, and the OK handler writes the setting before it closes the view and quits, while
 * Cancel only closes.
 */
#include "ui/PasswordView.h"

#include "platform/engine/scene/PrefabArchive.h"
#include "platform/engine/store/PlayerPrefs.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/InputField.h"
#include "ui/UIManager.h"

namespace ui {

PasswordView* PasswordView::OpenView() {
    auto* mgr = UIManager::instance();
    return mgr ? mgr->OpenView<PasswordView>(PATH) : nullptr;
}

void PasswordView::Awake() {
    BaseView::Awake();
    if (okBtn) okBtn->onClick.Add(engine::Delegate<void()>::Member(this, &PasswordView::OnOkBtnClickHandler));
    if (cancelBtn) cancelBtn->onClick.Add(engine::Delegate<void()>::Member(this, &PasswordView::OnCancelBtnClickHandler));
}

void PasswordView::OnOkBtnClickHandler() {
    // A layout without an input field counts as empty input, so OK then deletes the setting.
    const std::string text = inputField ? inputField->text() : std::string();
    if (text.empty())
        engine::PlayerPrefs::DeleteKey(PASSWORD_KEY);
    else
        engine::PlayerPrefs::SetString(PASSWORD_KEY, text);
    // Saved before OnQuit below, so the change is written out before the program begins to quit.
    engine::PlayerPrefs::Save();
    auto* mgr = UIManager::instance();
    // Without a manager the setting is already stored, but the view stays open and nothing quits.
    if (!mgr) return;
    mgr->CloseView(PATH);
    mgr->OnQuit();
}

void PasswordView::OnCancelBtnClickHandler() {
    if (auto* mgr = UIManager::instance()) mgr->CloseView(PATH);
}

void PasswordView::Transfer(engine::PrefabArchive& a) {
    a.Field("inputField", inputField);
    a.Field("okBtn", okBtn);
    a.Field("cancelBtn", cancelBtn);
}

}  // namespace ui
