/*
 * Connects the widgets of the connection dialog to the shared ScanningController: what the user
 * types or picks becomes saved settings, and a button press starts an attempt. Transfer has to
 * bind the widget pointers before Awake runs, because Awake subscribes only to widgets that are
 * already set; Start then fills them from the controller. The chosen kind is not kept in the view:
 * the toggles write the controller's brainType and the Wi-Fi button reads it back. Listeners
 * elsewhere follow the attempts through static callback lists, which do not belong to any one
 * dialog.
 */
#include "connection/ScanningView.h"

#include "connection/ConnectionTypes.h"
#include "connection/ScanningController.h"
#include "platform/engine/core/Delegate.h"
#include "platform/engine/prefab/PrefabArchive.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Dropdown.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/Toggle.h"
#include "ui/AspectLayout.h"  // registers the component the layout uses
#include "ui/UIManager.h"

namespace connection {

using engine::Delegate;

ScanningView* ScanningView::OpenView() {
    auto* mgr = ui::UIManager::instance();
    return mgr ? mgr->OpenView<ScanningView>(PATH) : nullptr;
}

// The list is created on the first call and lives until the program ends, so a subscription made
// before the dialog opens stays valid after it closes.
engine::CallbackList<void(int)>& ScanningView::onAttemptStarted() {
    static engine::CallbackList<void(int)> list;
    return list;
}

engine::CallbackList<void()>& ScanningView::onVirtualChosen() {
    static engine::CallbackList<void()> list;
    return list;
}

engine::CallbackList<void(int)>& ScanningView::onAttemptStarting() {
    static engine::CallbackList<void(int)> list;
    return list;
}

std::string ScanningView::Trim(const std::string& s) {
    const char* ws = " \t\r\n\v\f";
    const auto b = s.find_first_not_of(ws);
    // Text of nothing but white space gives an empty string; without this return, substr would get
    // npos as its start and throw.
    if (b == std::string::npos) return {};
    const auto e = s.find_last_not_of(ws);
    // Both positions are inclusive, hence the + 1: for " ab " b is 1 and e is 2, so two characters
    // are taken from position 1.
    return s.substr(b, e - b + 1);
}

void ScanningView::Awake() {
    BaseView::Awake();
    if (ssidInputField)
        ssidInputField->onEndEdit.Add(Delegate<void(const std::string&)>::Member(this, &ScanningView::OnSsidEndEdit));
    if (dropdown) // A pick of the entry already shown counts as a choice too.
        dropdown->onItemPicked.Add(Delegate<void(int)>::Member(this, &ScanningView::OnDropdownValueChanged));
    if (hotspotBtn) hotspotBtn->onClick.Add(Delegate<void()>::Member(this, &ScanningView::OnHotsoptBtnClickHandler));
    if (wifiBtn) wifiBtn->onClick.Add(Delegate<void()>::Member(this, &ScanningView::OnWIFIBtnClickHandler));
    if (cancelBtn) cancelBtn->onClick.Add(Delegate<void()>::Member(this, &ScanningView::OnCancelBtnClickHandler));
    if (virtualBtn) virtualBtn->onClick.Add(Delegate<void()>::Member(this, &ScanningView::OnVirtualBtnClickHandler));
    // A toggle of the group reports twice on a switch (the one going off, the one coming on);
    // the kind follows the one that came on.
    if (cereboToggle) {
        engine::Toggle* t = cereboToggle;
        cereboToggle->onValueChanged.Add([this, t](bool on) {
            if (on) OnCereboToggleClickHandler(t);
        });
    }
    if (ceridaToggle) {
        engine::Toggle* t = ceridaToggle;
        ceridaToggle->onValueChanged.Add([this, t](bool on) {
            if (on) OnCeridaToggleClickHandler(t);
        });
    }
}

void ScanningView::Start() {
    BaseView::Start();
    FillList();
    auto* sc = ScanningController::instance();
    if (!sc) return;
    const BrainType kind = sc->brainType;
    if (kind == BrainType::Cerida || kind == BrainType::Cerebo) {
        // Set without notifying, so that showing the saved kind does not run the toggle handlers,
        // which would write brainType again.
        if (ceridaToggle) ceridaToggle->SetIsOnWithoutNotify(kind == BrainType::Cerida);
        if (cereboToggle) cereboToggle->SetIsOnWithoutNotify(kind == BrainType::Cerebo);
    }
    ShowKind(kind);
    const std::string name = sc->ssid();
    if (ssidInputField) ssidInputField->SetTextWithoutNotify(name);
    if (passwordField) passwordField->SetTextWithoutNotify(sc->ssidPassword());
}

void ScanningView::FillList() {
    if (!dropdown) return;
    // Emptied and hidden first, so the early return below leaves no old entries behind.
    dropdown->SetOptions({});
    dropdown->gameObject()->SetActive(false);
    auto* sc = ScanningController::instance();
    if (!sc || sc->ssids().empty()) return;
    dropdown->gameObject()->SetActive(true);
    dropdown->SetOptions(sc->ssids());
}

void ScanningView::ShowKind(BrainType kind) {
    // With None both groups stay as they are; for the other kinds a group is active only if it
    // matches.
    if (kind == BrainType::None) return;
    if (rootCereboGO) rootCereboGO->SetActive(kind == BrainType::Cerebo);
    if (rootCeridaGO) rootCeridaGO->SetActive(kind == BrainType::Cerida);
}

void ScanningView::OnSsidEndEdit(const std::string& text) {
    auto* sc = ScanningController::instance();
    if (!sc || !passwordField) return;
    // The stored password belongs to the current network, so it is filled in only when the typed
    // name is that network. For another name the password field keeps its text.
    if (text == sc->ssid()) passwordField->SetText(sc->ssidPassword());
}

void ScanningView::OnDropdownValueChanged(int index) {
    if (!dropdown || index < 0 || index >= static_cast<int>(dropdown->options.size())) return;
    const std::string name = dropdown->options[index];
    if (ssidInputField) ssidInputField->SetText(name);
    auto* sc = ScanningController::instance();
    if (!sc) return;
    // The pick is saved at once, and cancelling does not undo it. It must come before
    // ssidPassword(), which answers for the current network.
    sc->SetSsid(name);
    if (passwordField) passwordField->SetText(sc->ssidPassword());
}

void ScanningView::SaveNameAndPassword() {
    auto* sc = ScanningController::instance();
    if (!sc) return;
    // The name goes first, since the password is kept for the current network.
    sc->SetSsid(Trim(ssidInputField ? ssidInputField->text() : std::string()));
    sc->SetSsidPassword(Trim(passwordField ? passwordField->text() : std::string()));
}

// Unlike the Wi-Fi button, this does not look at brainType. The starting event is raised even
// without a controller, so listeners cannot count on a started event following it.
void ScanningView::OnHotsoptBtnClickHandler() {
    SaveNameAndPassword();
    onAttemptStarting().Invoke(static_cast<int>(Attempt::Hotspot));
    if (auto* sc = ScanningController::instance()) {
        sc->HotspotUdpConnect();
        onAttemptStarted().Invoke(static_cast<int>(Attempt::Hotspot));
    }
    Close();
}

void ScanningView::OnWIFIBtnClickHandler() {
    if (auto* sc = ScanningController::instance()) {
        // The kind is read at the moment of the click. With None no attempt starts and no event is
        // raised; the dialog just closes.
        if (sc->brainType == BrainType::Cerebo) {
            SaveNameAndPassword();
            onAttemptStarting().Invoke(static_cast<int>(Attempt::CereboWifi));
            sc->WIFIUdpConnect();
            onAttemptStarted().Invoke(static_cast<int>(Attempt::CereboWifi));
        } else if (sc->brainType == BrainType::Cerida) {
            onAttemptStarting().Invoke(static_cast<int>(Attempt::CeridaWifi));
            sc->CeridaWIFIUdpConnect();
            onAttemptStarted().Invoke(static_cast<int>(Attempt::CeridaWifi));
        }
    }
    Close();
}

void ScanningView::OnCancelBtnClickHandler() { Close(); }

void ScanningView::OnVirtualBtnClickHandler() {
    // Closing comes first, so listeners run after the close request. The list is static, so
    // raising it then needs nothing from this view.
    Close();
    onVirtualChosen().Invoke();
}

void ScanningView::OnCereboToggleClickHandler(engine::Toggle*) {
    // Takes effect immediately: cancelling afterwards keeps the new kind. Without a controller
    // only the visible group changes.
    if (auto* sc = ScanningController::instance()) sc->brainType = BrainType::Cerebo;
    ShowKind(BrainType::Cerebo);
}

void ScanningView::OnCeridaToggleClickHandler(engine::Toggle*) {
    if (auto* sc = ScanningController::instance()) sc->brainType = BrainType::Cerida;
    ShowKind(BrainType::Cerida);
}

void ScanningView::Close() {
    if (auto* mgr = ui::UIManager::instance()) mgr->CloseView(PATH);
}

void ScanningView::Transfer(engine::PrefabArchive& a) {
    a.Field("ssidInputField", ssidInputField);
    a.Field("passwordField", passwordField);
    a.Field("dropdown", dropdown);
    a.Field("cereboToggle", cereboToggle);
    a.Field("ceridaToggle", ceridaToggle);
    a.Field("rootCereboGO", rootCereboGO);
    a.Field("rootCeridaGO", rootCeridaGO);
    a.Field("hotspotBtn", hotspotBtn);
    a.Field("wifiBtn", wifiBtn);
    a.Field("cancelBtn", cancelBtn);
    a.Field("virtualBtn", virtualBtn);
}

}  // namespace connection
