/*
 * Drives the home screen from two directions. Taps on a toggle end in ChooseRobot, which spreads
 * the choice to the message settings and the connection controller; changes of ConnectionStatus
 * end in OnStatus, which alone decides what the status line, scanning line and reconnect button
 * show. Awake connects the handlers, and Start then applies the stored robot and the current state
 * by calling those same two methods. Widgets may be absent from a layout, so each is tested before
 * use.
 */
#include "app/HomeView.h"

#include <algorithm>

#include "connection/ScanningComponent.h"
#include "connection/ScanningController.h"
#include "platform/engine/core/Delegate.h"
#include "platform/engine/prefab/PrefabArchive.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/scene/Scene.h"
#include "platform/engine/store/PlayerPrefs.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Text.h"
#include "platform/engine/ui/Toggle.h"
#include "protocol/MessageConf.h"
#include "shell/DebugUtil.h"
#include "ui/AspectLayout.h"  // registers the component the layout uses
#include "ui/LocalizationController.h"
#include "ui/LocalizedText.h"

namespace app {

using engine::Delegate;

const std::vector<std::string>& HomeView::Languages() {
    static const std::vector<std::string> langs = {"English", "ChineseSimplified", "ChineseTraditional"};
    return langs;
}

// The stored text is checked against Languages(), so a value left from a language no longer in the
// list reads as if none had been chosen.
std::string HomeView::StoredLanguage() {
    if (!engine::PlayerPrefs::HasKey(LANGUAGE_KEY)) return {};
    const std::string stored = engine::PlayerPrefs::GetString(LANGUAGE_KEY);
    const auto& langs = Languages();
    return std::find(langs.begin(), langs.end(), stored) != langs.end() ? stored : std::string();
}

void HomeView::Awake() {
    BaseView::Awake();
    for (size_t i = 0; i < robotToggles.size(); ++i) {
        if (!robotToggles[i]) continue;
        // The toggle's position is its index into machineTypes, so an empty slot is skipped but
        // still counted. Only switching on chooses a robot; the toggle that goes off in the same
        // tap must not.
        const int index = static_cast<int>(i);
        robotToggles[i]->onValueChanged.Add([this, index](bool on) {
            if (on) ChooseRobot(index);
        });
    }
    if (reconnectBtn) reconnectBtn->onClick.Add(Delegate<void()>::Member(this, &HomeView::OnReconnect));
    if (languageBtn) languageBtn->onClick.Add(Delegate<void()>::Member(this, &HomeView::NextLanguage));
    if (auto* status = ConnectionStatus::instance())
        status->onChanged.Add(Delegate<void(ConnectionStatus::State)>::Member(this, &HomeView::OnStatus));
}

void HomeView::Start() {
    BaseView::Start();
    // Tries the stored machine type, then the last index, then 0. With machineTypes 10, 20, 30 and
    // 20 stored, the search stops at offset 1 and toggle 1 is chosen; a stored 40 matches nothing
    // and leaves index at -1, so the last index is used.
    int index = -1;
    if (engine::PlayerPrefs::HasKey(SELECT_MACHINE_TYPE_KEY)) {
        const int stored = protocol::MessageConf::machineType();
        auto it = std::find(machineTypes.begin(), machineTypes.end(), stored);
        if (it != machineTypes.end()) index = static_cast<int>(it - machineTypes.begin());
    }
    if (index < 0) index = protocol::MessageConf::lastMachineIndex();
    if (index < 0 || index >= static_cast<int>(robotToggles.size())) index = 0;
    ChooseRobot(index);
    auto* status = ConnectionStatus::instance();
    // onChanged reports only later changes, so the state reached before this screen opened is
    // applied by hand.
    OnStatus(status ? status->state() : ConnectionStatus::State::None);
}

void HomeView::OnDestroy() {
    // ConnectionStatus can outlive this view, so the handler must go. The delegate is rebuilt from
    // the same object and method as in Awake; change the two together.
    if (auto* status = ConnectionStatus::instance())
        status->onChanged.Remove(Delegate<void(ConnectionStatus::State)>::Member(this, &HomeView::OnStatus));
}

void HomeView::ChooseRobot(int index) {
    // Both lists are checked because the layout fills them separately and their lengths may
    // differ; a toggle without a machine type is ignored before anything is stored.
    if (index < 0 || index >= static_cast<int>(robotToggles.size()) || index >= static_cast<int>(machineTypes.size()))
        return;
    _chosen = index;
    // Needed when the choice comes from Start or other code. After a tap the toggle is already on,
    // and the test avoids setting it again.
    if (robotToggles[index] && !robotToggles[index]->isOn()) robotToggles[index]->SetIsOn(true);
    const int type = machineTypes[index];
    protocol::MessageConf::SetMachineType(type);
    protocol::MessageConf::SetLastMachineIndex(index);
    if (auto* sc = connection::ScanningController::instance()) sc->machineType = type;
    shell::DebugUtil::MyLog("home: robot {0}, machine type {1}", index, type);
}

void HomeView::NextLanguage() {
    const auto& langs = Languages();
    const std::string now = ui::LocalizationController::instance()
                                ? ui::LocalizationController::instance()->localSystemLanguage()
                                : std::string();
    auto it = std::find(langs.begin(), langs.end(), now);
    // The end test comes first because it + 1 is not valid on the end iterator. English leads to
    // ChineseSimplified; ChineseTraditional, being last, and any unknown language lead back to
    // English.
    const std::string next = (it == langs.end() || it + 1 == langs.end()) ? langs.front() : *(it + 1);
    if (auto* lc = ui::LocalizationController::instance()) lc->SetLanguage(next);
    engine::PlayerPrefs::SetString(LANGUAGE_KEY, next);
    RefreshTexts();
    // The status line is set from code, so its text is applied again in the new language after the
    // localised texts are refreshed.
    auto* status = ConnectionStatus::instance();
    OnStatus(status ? status->state() : ConnectionStatus::State::None);
}

void HomeView::RefreshTexts() {
    for (const auto& root : engine::Scene::Current().roots())
        for (auto* t : root->GetComponentsInChildren<ui::LocalizedText>(true)) t->Refresh();
}

void HomeView::OnStatus(ConnectionStatus::State s) {
    using S = ConnectionStatus::State;
    auto* status = ConnectionStatus::instance();
    if (statusText) statusText->SetText(status ? status->Text() : ui::LocalizationController::Get(ConnectionStatus::TextKey(s)));
    const bool searching = s == S::Connecting || s == S::Reconnecting;
    // SetShow is called only on a real change, so going from Connecting to Reconnecting leaves the
    // scanning line as it is.
    if (scanning && scanning->show() != searching) scanning->SetShow(searching);
    // Offered only in the states where an attempt or connection has ended badly; None hides it
    // too.
    if (reconnectBtn) reconnectBtn->gameObject()->SetActive(s == S::Lost || s == S::NotFound || s == S::Refused);
}

void HomeView::OnReconnect() {
    if (auto* status = ConnectionStatus::instance()) status->Reconnect();
}

void HomeView::Transfer(engine::PrefabArchive& a) {
    a.Field("robotToggles", robotToggles);
    a.Field("machineTypes", machineTypes);
    a.Field("statusText", statusText);
    a.Field("scanning", scanning);
    a.Field("reconnectBtn", reconnectBtn);
    a.Field("languageBtn", languageBtn);
}

}  // namespace app
