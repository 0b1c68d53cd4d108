#pragma once
// MessageController: robot messages out and in.
//
// Out: Send frames a message (MessageItem), queues the frame as many times as the send-times
// table says and starts the sending routine, which hands one frame at a time to the host
// (CallManager.SendData, or SendData8686 for the screen-channel routine) and then waits 0.02 s
// of game time before the next. So frames leave at most one per 0.02 s and at most one per frame;
// three sends in one frame leave at 0, 0.02 and 0.04 s. One queue serves both routines. The
// routine stops, leaving the queue as it is, when the controller's object is inactive.
// In: Receive (any thread) appends a whole frame to a locked queue of at most
// MAX_RECEIVE_QUEUE frames (when it is full the oldest frame is dropped; drops are logged at
// most once per second, and a frame keeps no spare capacity); a routine on the frame loop
// takes up to MAX_FRAME (3) frames per frame and dispatches each (ParseBytes): raw data to the
// script hook luaReceiveSpecail(9999, bytes), frames of script-registered pairs to
// luaReceive(first, second, length, bytes), every other registered reply decoded and published on
// the bus under its reply name. No lock is held while a hook or a bus handler runs; an exception
// from one is logged and does not stop the receive routine.
// Screen channel: InitScreen binds a UDP socket (port 8686 by default) and a thread that hands
// each datagram from the robot's address (10 bytes) to the frame loop for
// luaReceiveSpecail(8686, bytes). Datagrams from any other sender are dropped, and so are those
// that find MAX_SCREEN_PENDING datagrams still waiting for the frame loop: then the oldest goes.
// Threads: the screen thread polls with a short time-out, so CloseScreen (and destruction) stop
// and join it promptly.
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/time/Routine.h"
#include "platform/host/BoundedMailbox.h"
#include "platform/host/DropReport.h"
#include "protocol/Bytes.h"
#include "protocol/CodePair.h"
#include "protocol/IMessage.h"
#include "shell/SingletonMono.h"

namespace protocol {

class MessageController : public shell::SingletonMono<MessageController> {
public:
    static constexpr int MAX_FRAME = 3;
    static constexpr double SEND_INTERVAL = 0.02;  // seconds of game time between frames
    static constexpr size_t SCREEN_BUFFER_SIZE = 10;
    // Frames waiting to be dispatched: 3 a frame drain this many in under two seconds at 60 fps.
    static constexpr size_t MAX_RECEIVE_QUEUE = 256;
    static constexpr size_t MAX_SCREEN_PENDING = 64;

    // Script hooks. A script table of bytes is passed as the bytes (keys 1..n = bytes 0..n-1).
    using LuaReceive = std::function<void(int firstCodeType, int secondCodeType, int length, const Bytes& bytes)>;
    using LuaReceiveSpecial = std::function<void(int port, const Bytes& bytes)>;
    LuaReceive luaReceive;
    LuaReceiveSpecial luaReceiveSpecail;
    std::vector<CodePair> luaMessageTypes;

    // The robot's address used by the screen channel.
    std::string strIP = "127.0.0.1";

    // The host's side: where frames go and what it reports. By default CallManager and
    // RecvDataManager (looked up at each call); an unset member does nothing.
    struct HostLink {
        std::function<void(const Bytes&)> sendData;      // CallManager.SendData
        std::function<void(const Bytes&)> sendData8686;  // CallManager.SendData8686
        std::function<std::string()> robotIp;            // RecvDataManager.ip
        std::function<bool()> isConnected;               // RecvDataManager.IsConnected
    };
    void SetHostLink(HostLink link) { _host = std::move(link); }
    const HostLink& hostLink() const { return _host; }

    // How InitLuaMessageController finds the script functions by global path; set by the script
    // host. A lookup that returns an empty function leaves the hook empty.
    struct ScriptLookup {
        std::function<LuaReceive(const std::string& path)> findReceive;
        std::function<LuaReceiveSpecial(const std::string& path)> findReceiveSpecial;
    };
    static void SetScriptLookup(ScriptLookup lookup);

    MessageController();
    ~MessageController() override;

    // Sending (frame-loop thread).
    void Send(const std::shared_ptr<IMessage>& m);
    void Send(const std::shared_ptr<IMessage>& m, uint8_t firstMessageCode, uint8_t secondMessageCode);
    void Send3Times(const std::shared_ptr<IMessage>& m);
    void SendBytes(const Bytes& bytesTable, int times);
    void SendBytesTo8686(const Bytes& bytesTable, int times);
    // The frame with the registered pair ((0, 0) when unregistered), not queued.
    Bytes GetBytes(const std::shared_ptr<IMessage>& m);

    // Receiving: any thread. Empty data is ignored.
    void Receive(Bytes bytes);
    // Dispatches one received frame (frame-loop thread).
    void ParseBytes(const Bytes& bytes);

    // Script hooks.
    void InitLuaMessageController();
    void AddMessageType(uint8_t firstMessageType, uint8_t secondMessageType);
    void RemoveMessageType(uint8_t firstMessageType, uint8_t secondMessageType);
    bool MessageTypeExistLua(uint8_t firstMessageType, uint8_t secondMessageType) const;

    // Screen channel.
    void InitScreen();
    void CloseScreen();
    void ReceiveScreen(const Bytes& buffer);
    // The bound local port of the screen socket (0 when closed).
    int ScreenLocalPort() const { return _screenPort.load(); }
    bool ScreenThreadAlive() const { return _screenThread.joinable(); }

    bool isWork() const { return _isWork; }
    size_t SendQueueCount() const;
    size_t ReceiveQueueCount() const;
    // Received frames dropped because the receive queue was full, and screen datagrams dropped
    // because too many waited.
    uint64_t ReceiveDropped() const { return _receiveDrops.total(); }
    uint64_t ScreenDropped() const { return _screenDrops.total(); }
    // Drops every frame waiting to be dispatched; returns how many.
    size_t ClearReceiveQueue();

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    HostLink _host;

    mutable std::recursive_mutex _sendMutex;
    std::deque<Bytes> _messageQeueu;
    mutable std::mutex _receiveMutex;
    std::deque<Bytes> _recevieQeueu;
    hostactivity::DropReport _receiveDrops, _screenDrops;
    bool _isWork = false;
    bool _started = false;
    engine::RoutineHandle _sendRoutine;
    engine::RoutineHandle _receiveRoutine;

    // Screen channel state; the socket descriptor belongs to the screen thread's lifetime.
    std::thread _screenThread;
    std::atomic<bool> _screenStop{false};
    std::atomic<bool> _hostConnected{false};
    std::atomic<int> _screenPort{0};
    int _screenFd = -1;
    uint32_t _screenRobotAddress = 0;  // network order; 0: no robot address known
    bool _screenHasRobot = false;
    hostactivity::BoundedMailbox<Bytes> _screenMailbox;

    void Enqueue(const Bytes& frame, int times);
    void StartSending(bool to8686);
    engine::Routine SendRoutine(bool to8686);
    engine::Routine ReceiveRoutine();
    void DispatchReceived();
    void RunHook(const char* what, const std::function<void()>& fn);
    void ScreenThreadMain(int fd, bool hasRobot, uint32_t robotAddress);
    void StopScreenThread();
    void RefreshHostConnected();
    // Host data callbacks (RecvDataManager.receiveDataHandler / receiveScreenDataHandler).
    void OnHostData(const std::vector<uint8_t>& bytes);
    void OnHostScreenData(const std::vector<uint8_t>& bytes);
    bool _hostSubscribed = false;
};

}  // namespace protocol
