/*
 * Holds the process-wide UI used by the firmware upgrade and its built-in implementation. Get
 * hands out whatever Set installed, creating the built-in one on demand. Popups and toasts go to
 * the script façades when a script function is available and to the log otherwise, while views go
 * through the view manager.
 */
#include "firmware/FirmwareUi.h"

#include "shell/DebugUtil.h"
#include "ui/PopupView.h"
#include "ui/ToastView.h"
#include "ui/UIManager.h"
#include "ui/ViewScripts.h"

namespace firmware {

namespace {
std::shared_ptr<FirmwareUi>& Slot() {
    static std::shared_ptr<FirmwareUi> ui;
    return ui;
}
// Whether the scripts draw what the façade's call asks for (the façade itself drops a call
// silently while they do not).
bool ScriptsHave(const ui::ScriptCall& cached, const char* globalPath) {
    return cached || ui::ViewScripts::Find(globalPath);
}
}  // namespace

FirmwareUi& FirmwareUi::Get() {
    // Created on first use, and again after Set was given a null pointer, so the dereference below
    // always has an object.
    if (!Slot()) Slot() = std::make_shared<BuiltInFirmwareUi>();
    return *Slot();
}

// Drops the slot's ownership of the previous object, so a reference from Get should not be kept
// across this call.
void FirmwareUi::Set(std::shared_ptr<FirmwareUi> ui) { Slot() = std::move(ui); }

void BuiltInFirmwareUi::OpenPopup(const std::string& title, const std::string& msg, PopupType type,
                                  std::function<void()> ok, std::function<void()> cancel) {
    if (ScriptsHave(ui::PopupView::openPopupViewAction, ui::PopupView::OPEN_POPUP_VIEW)) {
        ui::PopupView::OpenView(title, msg, type, std::move(ok), std::move(cancel));
        return;
    }
    shell::DebugUtil::MyLogWarning("popup (no popup service): {0} / {1}", title, msg);
}

void BuiltInFirmwareUi::ClosePopup() {
    // Without a script function no popup was drawn through the façade, so there is nothing to
    // close or log.
    if (ScriptsHave(ui::PopupView::closePopupViewAction, ui::PopupView::CLOSE_POPUP_VIEW)) ui::PopupView::CloseView();
}

void BuiltInFirmwareUi::Toast(const std::string& msg) {
    if (ScriptsHave(ui::ToastView::toastViewPlayEffB, ui::ToastView::TOAST_VIEW_PLAY_EFF_B)) {
        ui::ToastView::PlayEffB(msg);
        return;
    }
    shell::DebugUtil::MyLog("toast (no toast service): {0}", msg);
}

engine::GameObject* BuiltInFirmwareUi::OpenView(const std::string& path) {
    auto* mgr = ui::UIManager::instance();
    return mgr ? mgr->OpenView(path) : nullptr;
}

void BuiltInFirmwareUi::CloseView(const std::string& path) {
    if (auto* mgr = ui::UIManager::instance()) mgr->CloseView(path);
}

}  // namespace firmware
