/*
 * Turns connection events and timers into one State and raises each change to listeners. User
 * attempts and automatic retries meet in AttemptStarted, which arms _check; that timer leads
 * through CheckFound and CheckHeartbeat to Failed unless a connection or a refusal cancels it
 * first. A loss reported to OnConnectResult starts the other loop, from ScheduleRetry through
 * Retry to StartAttempt and, on failure, back again. _retrying tells the two kinds of attempt
 * apart, so whatever the user starts must clear it along with the pending retry.
 */
#include "app/ConnectionStatus.h"

#include <algorithm>

#include "app/virtualrobot/VirtualRobotService.h"

#include "connection/ScanningController.h"
#include "connection/ScanningView.h"
#include "host/RecvDataManager.h"
#include "platform/engine/core/Delegate.h"
#include "platform/engine/input/Input.h"
#include "protocol/ConnectionResponses.h"
#include "shell/DebugUtil.h"
#include "shell/Facade.h"
#include "shell/NotifyHandler.h"
#include "ui/LocalizationController.h"
#include "ui/ToastView.h"

namespace app {

namespace {
using connection::ScanningController;
using engine::Delegate;

const char* const REPLY_NAMES[] = {"HotspotResponse", "WIFIResponse", "CeridaWIFIResponse"};

std::string Fill(std::string text, const std::string& a, const std::string& b = {}) {
    // Only the first occurrence of each marker is replaced, and 3 is the length of a marker. For
    // example "{0} of {1}" with "1" and "3" gives "1 of 3".
    for (auto [marker, value] : {std::pair<const char*, const std::string*>{"{0}", &a}, {"{1}", &b}}) {
        auto at = text.find(marker);
        if (at != std::string::npos) text.replace(at, 3, *value);
    }
    return text;
}
}  // namespace

std::string ConnectionStatus::TextKey(State s) {
    switch (s) {
        case State::None: return "ui.robot_status.none";
        case State::Connecting: return "ui.robot_status.connecting";
        case State::Connected: return "ui.robot_status.connected";
        case State::NotFound: return "ui.robot_status.not_found";
        case State::Refused: return "ui.robot_status.refused";
        case State::Lost: return "ui.robot_status.lost";
        case State::Reconnecting: return "ui.robot_status.reconnecting";
    }
    // Reached only by a value outside the enum.
    return "ui.robot_status.none";
}

bool ConnectionStatus::Virtual() {
    auto* service = virtualrobot::VirtualRobotService::instance();
    return service && service->IsRunning();
}

bool ConnectionStatus::VirtualConnected() const {
    // While the virtual robot runs the robot settings point at it: every attempt goes there. A
    // connection made before it started stays until replaced, so this also asks the address.
    auto* sc = ScanningController::instance();
    return _state == State::Connected && Virtual() && sc && sc->ip == virtualrobot::VirtualRobotService::ADDRESS;
}

std::string ConnectionStatus::Text() const {
    auto* sc = ScanningController::instance();
    if (VirtualConnected()) return ui::LocalizationController::Get(VIRTUAL_CONNECTED_KEY);
    if (Virtual() && _state == State::Connecting) return ui::LocalizationController::Get(VIRTUAL_CONNECTING_KEY);
    const std::string text = ui::LocalizationController::Get(TextKey(_state));
    if (_state == State::Connected) {
        std::string ip;
        if (sc) ip = sc->ip;
        // The controller's address comes first, the receiver's only when that is empty, and "?"
        // stands in when neither is known.
        if (auto* r = host::RecvDataManager::instance(); ip.empty() && r) ip = r->ip();
        return Fill(text, ip.empty() ? "?" : ip);
    }
    if (_state == State::Reconnecting) return Fill(text, std::to_string(_retries), std::to_string(MAX_RETRIES));
    return text;
}

void ConnectionStatus::Awake() {
    SingletonMono::Awake();
    connection::ScanningView::onAttemptStarted().Add(Delegate<void(int)>::Member(this, &ConnectionStatus::OnAttemptStarted));
    engine::Input::onApplicationPause().Add(Delegate<void(bool)>::Member(this, &ConnectionStatus::OnPause));
    // The receiver and the bus are subscribed to only if they exist by now; created later, they
    // would never report connections or refusals here.
    if (auto* r = host::RecvDataManager::instance())
        r->scanningResultHandler.Add(Delegate<void(bool)>::Member(this, &ConnectionStatus::OnConnectResult));
    if (auto* bus = shell::Facade::Instance())
        for (const char* name : REPLY_NAMES)
            bus->RegisterObserver(name, shell::NotifyHandler::Member(this, &ConnectionStatus::OnReply));
}

void ConnectionStatus::OnDestroy() {
    // Both delays capture this, so they must be cancelled before the object goes away.
    _check.Cancel();
    _retryDue.Cancel();
    connection::ScanningView::onAttemptStarted().Remove(Delegate<void(int)>::Member(this, &ConnectionStatus::OnAttemptStarted));
    engine::Input::onApplicationPause().Remove(Delegate<void(bool)>::Member(this, &ConnectionStatus::OnPause));
    if (auto* r = host::RecvDataManager::instance())
        r->scanningResultHandler.Remove(Delegate<void(bool)>::Member(this, &ConnectionStatus::OnConnectResult));
    if (auto* bus = shell::Facade::Instance())
        for (const char* name : REPLY_NAMES)
            bus->RemoveObserver(name, shell::NotifyHandler::Member(this, &ConnectionStatus::OnReply));
    SingletonMono::OnDestroy();
}

void ConnectionStatus::Set(State s) {
    // Reconnecting counts as a change even when repeated, because its text carries the retry
    // number.
    const bool changed = s != _state || s == State::Reconnecting;
    _state = s;
    if (!changed) return;
    shell::DebugUtil::MyLog("robot status: {0}", TextKey(s));
    onChanged.Invoke(s);
    // VirtualConnected reads _state, so this has to come after the assignment above.
    if (s == State::NotFound || s == State::Refused || s == State::Lost || VirtualConnected())
        ui::ToastView::PlayEffB(Text());
}

void ConnectionStatus::Connect() {
    _retryDue.Cancel();
    _retryHeld = false;
    _retrying = false;
    _retries = 0;
    StartAttempt(static_cast<int>(connection::ScanningView::Attempt::Hotspot));
}

void ConnectionStatus::Reconnect() {
    _retryDue.Cancel();
    _retryHeld = false;
    _retrying = false;
    _retries = 0;
    // Before any attempt _lastAttempt is 0, so this starts a hotspot attempt.
    StartAttempt(_lastAttempt);
}

void ConnectionStatus::StartAttempt(int attempt) {
    auto* sc = ScanningController::instance();
    if (!sc) return;
    using A = connection::ScanningView::Attempt;
    switch (A(attempt)) {
        case A::CereboWifi: sc->WIFIUdpConnect(); break;
        case A::CeridaWifi: sc->CeridaWIFIUdpConnect(); break;
        default: sc->HotspotUdpConnect(); break;
    }
    // Goes to AttemptStarted and not OnAttemptStarted, which would clear _retrying and end the
    // series of retries.
    AttemptStarted(attempt);
}

void ConnectionStatus::OnAttemptStarted(int attempt) {
    // A user's attempt ends any retrying.
    _retryDue.Cancel();
    _retryHeld = false;
    _retrying = false;
    _retries = 0;
    AttemptStarted(attempt);
}

void ConnectionStatus::AttemptStarted(int attempt) {
    _lastAttempt = attempt;
    auto* sc = ScanningController::instance();
    // A new attempt keeps the old connection until it is replaced: nothing to say then.
    if (sc && sc->connected()) return;
    Set(_retrying ? State::Reconnecting : State::Connecting);
    // An earlier attempt's timer must not fail this one.
    _check.Cancel();
    // With 10 broadcasts 500 ms apart, for example, the window is 10 * 500 / 1000 + 1 = 6 seconds.
    const double window = sc ? sc->maxBroadcasts * sc->broadcastIntervalMs / 1000.0 + 1.0 : 1.0;
    _check = engine::FrameLoop::Main().Delay(window, [this] { CheckFound(); }, engine::TimeKind::Unscaled);
}

void ConnectionStatus::CheckFound() {
    auto* sc = ScanningController::instance();
    // The timer may fire after the matter is settled, so only a state that is still waiting may go
    // on to fail.
    if (!sc || sc->connected() || (_state != State::Connecting && _state != State::Reconnecting)) return;
    if (!sc->broadcastReceived()) return Failed(State::NotFound);
    // Answered: give the first heartbeat the controller's own time-out.
    _check = engine::FrameLoop::Main().Delay(ScanningController::TIMEOUT, [this] { CheckHeartbeat(); },
                                             engine::TimeKind::Unscaled);
}

void ConnectionStatus::CheckHeartbeat() {
    auto* sc = ScanningController::instance();
    if (!sc || sc->connected() || (_state != State::Connecting && _state != State::Reconnecting)) return;
    Failed(State::NotFound);
}

void ConnectionStatus::Failed(State s) {
    _check.Cancel();
    // Only a retry that found nothing leads to another. After the third, _retries equals
    // MAX_RETRIES and the code below ends the series with NotFound and its tip.
    if (_retrying && s == State::NotFound && _retries < MAX_RETRIES) {
        // Still trying after a loss: say so, and try again later.
        _state = State::Lost;
        // Raised directly because Set would show the Lost tip again after every failed try.
        onChanged.Invoke(_state);
        ScheduleRetry();
        return;
    }
    _retrying = false;
    Set(s);
}

bool ConnectionStatus::OnReply(const shell::INotificationPtr& note) {
    if (!note) return true;
    bool refused = false;
    const auto body = note->Body();
    // A missing body or one of another type fails all three casts, leaves refused false and
    // changes nothing.
    if (auto* h = dynamic_cast<protocol::HotspotResponse*>(body.get())) refused = !h->connectable;
    else if (auto* w = dynamic_cast<protocol::WIFIResponse*>(body.get())) refused = !w->connectable;
    else if (auto* c = dynamic_cast<protocol::CeridaWIFIResponse*>(body.get())) refused = !c->tcpConnectable;
    if (refused) {
        // The robot will not take us: retrying would only be refused again.
        _retryDue.Cancel();
        _retryHeld = false;
        _retrying = false;
        _check.Cancel();
        Set(State::Refused);
    }
    return true;
}

void ConnectionStatus::OnConnectResult(bool connected) {
    if (connected) {
        _check.Cancel();
        _retryDue.Cancel();
        _retryHeld = false;
        _retrying = false;
        _retries = 0;
        Set(State::Connected);
        return;
    }
    // While an attempt is still running a negative report is ignored; the _check timers decide
    // when that attempt has failed.
    if (_state != State::Connected) return;
    Set(State::Lost);
    // Set after the Lost state is raised and before scheduling, since Retry does nothing unless
    // _retrying is true.
    _retrying = true;
    _retries = 0;
    ScheduleRetry();
}

void ConnectionStatus::ScheduleRetry() {
    if (_retries >= MAX_RETRIES) {
        _retrying = false;
        return;
    }
    // _retries goes up only when a retry starts, so it is 0, 1 and 2 here and the delays are 2, 4
    // and 8 seconds.
    const double delay = FIRST_RETRY_DELAY * static_cast<double>(1 << _retries);
    _retryDue = engine::FrameLoop::Main().Delay(delay, [this] {
        if (engine::Input::applicationPaused()) _retryHeld = true;
        else Retry();
    }, engine::TimeKind::Unscaled);
}

void ConnectionStatus::Retry() {
    // Cleared first, so that a second resume cannot start the same retry again.
    _retryHeld = false;
    if (!_retrying) return;
    ++_retries;
    StartAttempt(_lastAttempt);
}

void ConnectionStatus::OnPause(bool paused) {
    // Only a retry that came due during the pause starts at once on resuming; one whose delay is
    // still running keeps its time.
    if (!paused && _retryHeld) Retry();
}

}  // namespace app
