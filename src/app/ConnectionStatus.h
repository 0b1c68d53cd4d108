#pragma once
// ConnectionStatus: the robot connection as a child reads it, for every screen.
//
// It follows the attempts (the connection view's buttons, the home screen's reconnect, the
// start-up attempt of --connect), the robot's answers on the bus ("HotspotResponse",
// "WIFIResponse", "CeridaWIFIResponse": a reply that is not connectable is the robot's refusal)
// and the connect / disconnect reports of RecvDataManager, and turns them into one State with a
// text from the language packs. Every change is raised on onChanged at once (the status line
// redraws in the same frame) and the failures are also shown as a tip (ToastView), as is a
// connection to the virtual robot.
//
// Not found: no reply within the attempt's broadcast window plus one second, or a reply but no
// heartbeat within the controller's TIMEOUT after it. Lost: a disconnect report while connected
// (always unexpected: a new attempt keeps the old connection until it is replaced). After a loss
// it retries by itself, MAX_RETRIES times at most, FIRST_RETRY_DELAY seconds after the loss and
// twice as long before each further try, only while the app is in front (a pause holds the
// pending try until the app resumes). Retries use the last kind of attempt, so they go only to
// the addresses the settings name. Frame-loop thread only.
#include <string>

#include "platform/engine/core/CallbackList.h"
#include "platform/engine/time/FrameLoop.h"
#include "shell/INotification.h"
#include "shell/SingletonMono.h"

namespace app {

class ConnectionStatus : public shell::SingletonMono<ConnectionStatus> {
public:
    enum class State { None, Connecting, Connected, NotFound, Refused, Lost, Reconnecting };
    static constexpr int MAX_RETRIES = 3;
    static constexpr double FIRST_RETRY_DELAY = 2.0;  // seconds of real time

    State state() const { return _state; }
    // The state's text in the current language ("Connected to 127.0.0.1"; while the virtual
    // robot runs, connecting and connected say that it is the virtual one).
    std::string Text() const;
    static constexpr const char* VIRTUAL_CONNECTED_KEY = "ui.robot_status.connected_virtual";
    static constexpr const char* VIRTUAL_CONNECTING_KEY = "ui.virtual_robot.connecting";
    // Whether the virtual robot inside the app is running (the connection then goes to it).
    static bool Virtual();
    static std::string TextKey(State s);
    int retries() const { return _retries; }
    // Whether a retry is waiting for its time (or for the app to come back to the front).
    bool retryPending() const { return _retryDue.IsPending() || _retryHeld; }
    engine::CallbackList<void(State)> onChanged;

    // A new hotspot attempt asked for by the user (the start-up attempt too): retries start over.
    void Connect();
    // The one-tap reconnect: the last kind of attempt again, retries start over.
    void Reconnect();
    // The user started an attempt elsewhere (0 hotspot, 1 Wi-Fi Cerebo, 2 Wi-Fi Cerida).
    void OnAttemptStarted(int attempt);

    void Awake() override;
    void OnDestroy() override;
    unsigned UpdateMask() const override { return 0; }

private:
    bool VirtualConnected() const;
    void Set(State s);
    void StartAttempt(int attempt);
    void AttemptStarted(int attempt);
    void OnConnectResult(bool connected);
    bool OnReply(const shell::INotificationPtr& note);
    void OnPause(bool paused);
    void CheckFound();
    void CheckHeartbeat();
    void Failed(State s);
    void ScheduleRetry();
    void Retry();

    State _state = State::None;
    int _lastAttempt = 0;
    int _retries = 0;
    bool _retrying = false;   // the current attempt is one of the retries after a loss
    bool _retryHeld = false;  // a retry came due while the app was paused
    engine::DelayHandle _check, _retryDue;
};

}  // namespace app
