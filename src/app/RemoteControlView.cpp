/*
 * Turns button presses into robot commands. Pressing an arrow runs StartDriving, which checks for
 * a robot, records the direction in _drive and sends the move; releasing it runs Stop. _drive is
 * the one record of what is being held, and the release handlers, GoBack and OnDestroy read it to
 * decide whether a stop is due. Each command takes a fresh number from NextId.
 */
#include "app/RemoteControlView.h"

#include <memory>

#include "host/RecvDataManager.h"
#include "connection/ScanningController.h"
#include "platform/engine/core/Delegate.h"
#include "platform/engine/prefab/PrefabArchive.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Text.h"
#include "protocol/MessageController.h"
#include "protocol/Q0Requests.h"
#include "shell/Adapter.h"
#include "shell/DebugUtil.h"
#include "ui/AspectLayout.h"  // registers the component the layout uses
#include "ui/LocalizationController.h"
#include "ui/ToastView.h"
#include "ui/UIManager.h"

namespace app {

using engine::Delegate;

namespace {
// Without a MessageController the message is dropped and the caller is not told.
void Send(const std::shared_ptr<protocol::IMessage>& m) {
    if (auto* mc = protocol::MessageController::instance()) mc->Send(m);
}
}  // namespace

void RemoteControlView::Awake() {
    BaseView::Awake();
    Hold(forwardBtn, Drive::Forward);
    Hold(backwardBtn, Drive::Backward);
    Hold(leftBtn, Drive::Left);
    Hold(rightBtn, Drive::Right);
    // Bound to the press, not the click, so the stop goes out as the finger lands instead of when
    // it lifts.
    if (stopBtn) stopBtn->onPress.Add(Delegate<void()>::Member(this, &RemoteControlView::Stop));
    if (eyesBtn) eyesBtn->onClick.Add(Delegate<void()>::Member(this, &RemoteControlView::NextEyeColour));
    if (soundBtn) soundBtn->onClick.Add(Delegate<void()>::Member(this, &RemoteControlView::PlaySound));
    if (backBtn) backBtn->onClick.Add(Delegate<void()>::Member(this, &RemoteControlView::GoBack));
    if (auto* status = ConnectionStatus::instance())
        status->onChanged.Add(Delegate<void(ConnectionStatus::State)>::Member(this, &RemoteControlView::OnStatus));
}

void RemoteControlView::Start() {
    BaseView::Start();
    auto* status = ConnectionStatus::instance();
    OnStatus(status ? status->state() : ConnectionStatus::State::None);
}

void RemoteControlView::OnDestroy() {
    if (_drive != Drive::None) Stop();  // never leave the robot running
    if (auto* status = ConnectionStatus::instance())
        status->onChanged.Remove(Delegate<void(ConnectionStatus::State)>::Member(this, &RemoteControlView::OnStatus));
}

void RemoteControlView::Hold(engine::Button* b, Drive d) {
    if (!b) return;
    b->onPress.Add([this, d] { StartDriving(d); });
    // Only the arrow that is driving now may stop the robot. Press Forward, then Left while still
    // holding: _drive becomes Left, so letting go of Forward does nothing and letting go of Left
    // stops.
    b->onRelease.Add([this, d] {
        if (_drive == d) Stop();
    });
}

// Either source is enough: the scanning controller's own connection or the one the host reports. A
// false answer has already shown the tip, so callers just return.
bool RemoteControlView::RobotThere() {
    auto* sc = connection::ScanningController::instance();
    auto* r = host::RecvDataManager::instance();
    if ((sc && sc->connected()) || (r && r->IsConnected())) return true;
    ui::ToastView::PlayEffB(ui::LocalizationController::Get("ui.controller.no_robot"));
    return false;
}

void RemoteControlView::StartDriving(Drive d) {
    if (d == Drive::None) return Stop();
    if (!RobotThere()) return;
    // Recorded only after the robot check, so a refused press from rest leaves None and its
    // release sends no stop.
    _drive = d;
    switch (d) {
        // The second argument is the direction: 0 is forward or left, 1 is backward or right.
        case Drive::Forward: Send(std::make_shared<protocol::Q0MoveRequest>(NextId(), 0, MOVE_SPEED)); break;
        case Drive::Backward: Send(std::make_shared<protocol::Q0MoveRequest>(NextId(), 1, MOVE_SPEED)); break;
        case Drive::Left: Send(std::make_shared<protocol::Q0RotateRequest>(NextId(), 0, TURN_SPEED)); break;
        case Drive::Right: Send(std::make_shared<protocol::Q0RotateRequest>(NextId(), 1, TURN_SPEED)); break;
        case Drive::None: break;
    }
}

// Sends without asking RobotThere, so it shows no tip and works even when nothing is held.
// Clearing _drive here keeps OnDestroy from sending a second stop after GoBack.
void RemoteControlView::Stop() {
    _drive = Drive::None;
    Send(std::make_shared<protocol::Q0StopMovementRequest>(NextId()));
}

void RemoteControlView::NextEyeColour() {
    if (!RobotThere()) return;
    // Steps through 1 to 7 and wraps: the initial 0 gives 0 % 7 + 1 = 1, 6 gives 7, and 7 gives 7
    // % 7 + 1 = 1. After the first colour it never returns to 0.
    _eyeColour = _eyeColour % EYE_COLOURS + 1;
    Send(std::make_shared<protocol::Q0EyeLedRequest>(NextId(), _eyeColour));
}

void RemoteControlView::PlaySound() {
    if (!RobotThere()) return;
    Send(std::make_shared<protocol::Q0SpeakerRequest>(NextId(), SOUND));
}

void RemoteControlView::GoBack() {
    // The stop is sent before the scene switch begins, while this view still exists.
    if (_drive != Drive::None) Stop();
    shell::Adapter::BackToLastScene();
}

// The argument is ignored; text and state are both read from ConnectionStatus, so they agree with
// each other.
void RemoteControlView::OnStatus(ConnectionStatus::State) {
    if (!statusText) return;
    auto* status = ConnectionStatus::instance();
    statusText->SetText(status ? status->Text() : std::string());
    // A lost robot has stopped hearing us: forget what was held.
    if (status && status->state() != ConnectionStatus::State::Connected) _drive = Drive::None;
}

void RemoteControlView::Transfer(engine::PrefabArchive& a) {
    a.Field("forwardBtn", forwardBtn);
    a.Field("backwardBtn", backwardBtn);
    a.Field("leftBtn", leftBtn);
    a.Field("rightBtn", rightBtn);
    a.Field("stopBtn", stopBtn);
    a.Field("eyesBtn", eyesBtn);
    a.Field("soundBtn", soundBtn);
    a.Field("backBtn", backBtn);
    a.Field("statusText", statusText);
}

}  // namespace app
