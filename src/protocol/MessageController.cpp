/*
 * Sends framed messages to the host, dispatches what comes back, and runs a UDP listener for
 * screen data. Outgoing frames go through one locked queue that a coroutine drains with a pause
 * after each frame. Incoming frames are queued from whichever thread delivers them and taken out
 * in small batches on the frame loop, where ParseBytes picks a script hook or the notification
 * bus. Screen datagrams take a separate path: a thread filters them by sender and posts them to a
 * mailbox. InitLuaMessageController must run before script pairs are added, and InitScreen before
 * screen datagrams arrive on the socket.
 */
#include "protocol/MessageController.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/engine/core/Console.h"
#include "platform/engine/scene/GameObject.h"
#include "host/CallManager.h"
#include "host/RecvDataManager.h"
#include "platform/engine/time/FrameLoop.h"
#include "protocol/MessageBase.h"
#include "protocol/MessageClass.h"
#include "protocol/MessageConf.h"
#include "protocol/MessageItem.h"
#include "protocol/MessageTypes.h"
#include "protocol/NetSettings.h"
#include "shell/ByteExpand.h"
#include "shell/DebugUtil.h"
#include "shell/Facade.h"

namespace protocol {
namespace {

// Guards g_lookup, which is static state shared by all controllers and is copied out before use.
std::mutex g_lookupMutex;
MessageController::ScriptLookup g_lookup;

// Every byte as two uppercase hex digits followed by "," (after the last one too).
std::string HexWithCommas(const Bytes& b) {
    static const char* digits = "0123456789ABCDEF";
    std::string s;
    // Three characters per byte, so the string never regrows: AA 05 becomes "AA,05,", six
    // characters.
    s.reserve(b.size() * 3);
    for (uint8_t x : b) {
        s += digits[x >> 4];
        s += digits[x & 0xF];
        s += ',';
    }
    return s;
}

// The name a reply is published under: the value name of its second code in the enumeration of
// its first code, else the decimal second code. Nothing for first codes other than 160 and 240.
std::optional<std::string> ReplyName(uint8_t first, uint8_t second) {
    std::optional<std::string> name;
    if (first == 240)
        name = NameOf(static_cast<ReceiveMessageTypeOfSTM32>(second));
    else if (first == 160)
        name = NameOf(static_cast<ReceiveMessageTypeOfUDPConnect>(second));
    else
        return std::nullopt;
    return name ? name : std::optional<std::string>(std::to_string(second));
}

}  // namespace

void MessageController::SetScriptLookup(ScriptLookup lookup) {
    std::lock_guard lock(g_lookupMutex);
    g_lookup = std::move(lookup);
}

// The default host link looks its managers up inside each lambda, so the controller can be built
// before they exist and holds no pointer that could go stale.
MessageController::MessageController()
    : _screenMailbox(MAX_SCREEN_PENDING, [this](Bytes& b) {
          // A datagram delivered after the controller counts as destroyed is ignored, so the
          // script hook is not called.
          if (!IsDestroyed()) ReceiveScreen(b);
      }) {
    _host.sendData = [](const Bytes& b) {
        if (auto* cm = host::CallManager::instance()) cm->SendData(b);
    };
    _host.sendData8686 = [](const Bytes& b) {
        if (auto* cm = host::CallManager::instance()) cm->SendData8686(b);
    };
    // Without a manager the address is empty, which InitScreen treats as no known robot.
    _host.robotIp = [] {
        auto* r = host::RecvDataManager::instance();
        return r ? r->ip() : std::string();
    };
    _host.isConnected = [] {
        auto* r = host::RecvDataManager::instance();
        return r && r->IsConnected();
    };
}

// Receive takes its argument by value, so the queue owns a copy and the host may reuse its buffer.
void MessageController::OnHostData(const std::vector<uint8_t>& bytes) { Receive(bytes); }
void MessageController::OnHostScreenData(const std::vector<uint8_t>& bytes) { ReceiveScreen(bytes); }

// Joining here is required even if OnDestroy never ran: destroying a joinable std::thread
// terminates the process, and the thread uses this object's members.
MessageController::~MessageController() { StopScreenThread(); }

// ---- sending ----

void MessageController::Enqueue(const Bytes& frame, int times) {
    if (frame.empty()) return;
    std::lock_guard lock(_sendMutex);
    for (int i = 0; i < times; ++i) _messageQeueu.push_back(frame);
}

void MessageController::Send(const std::shared_ptr<IMessage>& m) {
    if (!m) return;
    MessageType type = MessageClass::OfObject(*m);
    auto* conf = MessageConf::instance();
    // Without a configuration the message goes out once under the pair (0, 0).
    CodePair pair = conf ? conf->GetMessageTypeByType(type) : CodePair{};
    int count = conf ? conf->GetSendTimesByMessageType(pair) : 1;
    shell::DebugUtil::MyLog("{0} times:{1}", type->FullName(), count);
    // The item is built once and its bytes are queued count times, so repeats are identical: a
    // count of 3 gives three frames with the same sequence number.
    MessageItem item(m, pair.first, pair.second);
    Enqueue(item.messageItemBytes, count);
    StartSending(false);
}

// The codes passed in go into the frame and select the repeat count, in place of the pair
// registered for the message's class.
void MessageController::Send(const std::shared_ptr<IMessage>& m, uint8_t first, uint8_t second) {
    if (!m) return;
    auto* conf = MessageConf::instance();
    int count = conf ? conf->GetSendTimesByMessageType(first, second) : 1;
    MessageItem item(m, first, second);
    Enqueue(item.messageItemBytes, count);
    StartSending(false);
}

// The repeat count still comes from the send-times table, whatever the name says.
void MessageController::Send3Times(const std::shared_ptr<IMessage>& m) { Send(m); }

// The bytes are queued as given: no header, sequence number or checksum is added.
void MessageController::SendBytes(const Bytes& bytesTable, int times) {
    Enqueue(bytesTable, times);
    StartSending(false);
}

void MessageController::SendBytesTo8686(const Bytes& bytesTable, int times) {
    Enqueue(bytesTable, times);
    StartSending(true);
}

// Building the item takes the next sequence number for the class's pair, so calling this affects
// the numbering of later sends.
Bytes MessageController::GetBytes(const std::shared_ptr<IMessage>& m) {
    if (!m) return {};
    auto* conf = MessageConf::instance();
    CodePair pair = conf ? conf->GetMessageTypeByType(MessageClass::OfObject(*m)) : CodePair{};
    return MessageItem(m, pair.first, pair.second).messageItemBytes;
}

void MessageController::StartSending(bool to8686) {
    auto& loop = engine::FrameLoop::Main();
    // Both tests are needed, because a routine stopped from outside never reaches the line that
    // clears _isWork. A running routine keeps the destination it was started with, and newly
    // queued frames leave through it.
    if (_isWork && loop.IsRunning(_sendRoutine)) return;
    _isWork = false;
    if (!gameObject() || !gameObject()->activeInHierarchy()) return;  // frames wait for the next start
    _sendRoutine = StartCoroutine(SendRoutine(to8686));
}

engine::Routine MessageController::SendRoutine(bool to8686) {
    _isWork = true;
    for (;;) {
        if (!gameObject() || !gameObject()->activeInHierarchy()) break;
        Bytes frame;
        {
            // The lock covers only the queue access. It must be released before the host call and
            // before co_await, or other users of the queue would wait through the whole pause.
            std::lock_guard lock(_sendMutex);
            if (_messageQeueu.empty()) break;
            frame = std::move(_messageQeueu.front());
            _messageQeueu.pop_front();
        }
        // The hex text is built only when the console is on, since it costs three characters per
        // byte sent.
        if (engine::Console::Enabled()) {
            if (to8686) engine::Console::Info("send8686");
            engine::Console::Info("<color=#FF0000>发送数据</color>" + HexWithCommas(frame));
        }
        const auto& send = to8686 ? _host.sendData8686 : _host.sendData;
        // The frame has already left the queue, so if the host call throws, the error is logged
        // and the frame is not tried again.
        if (send) RunHook("host send", [&] { send(frame); });
        // The pause also follows the last frame. The routine therefore still counts as working
        // during it, and a frame queued meanwhile waits out the rest of the interval instead of
        // leaving at once.
        co_await engine::WaitForSeconds(SEND_INTERVAL);
    }
    _isWork = false;
}

size_t MessageController::SendQueueCount() const {
    std::lock_guard lock(_sendMutex);
    return _messageQeueu.size();
}

// ---- receiving ----

void MessageController::Receive(Bytes bytes) {
    if (bytes.empty()) return;
    // A datagram read into a large buffer would keep all of it while it waits.
    if (bytes.capacity() > bytes.size() + 64) bytes.shrink_to_fit();
    size_t dropped = 0;
    {
        std::lock_guard lock(_receiveMutex);
        // Room is made before the push, so the limit holds afterwards: with 256 frames waiting,
        // one is removed, then the new one brings the queue back to 256.
        while (_recevieQeueu.size() >= MAX_RECEIVE_QUEUE) {
            _recevieQeueu.pop_front();
            ++dropped;
        }
        _recevieQeueu.push_back(std::move(bytes));
    }
    // Counting and logging come after the lock is released, so they do not hold up other threads
    // or the dispatcher.
    if (uint64_t n = _receiveDrops.Count(dropped))
        shell::DebugUtil::MyLogWarning("receive queue full: {0} oldest frames dropped", n);
}

size_t MessageController::ReceiveQueueCount() const {
    std::lock_guard lock(_receiveMutex);
    return _recevieQeueu.size();
}

// Frames that DispatchReceived has already moved into its batch are not affected or counted.
size_t MessageController::ClearReceiveQueue() {
    std::lock_guard lock(_receiveMutex);
    size_t n = _recevieQeueu.size();
    _recevieQeueu.clear();
    return n;
}

// Runs until it is stopped from outside. It also refreshes the connection flag each frame, because
// the screen thread reads only that atomic and never asks the host itself.
engine::Routine MessageController::ReceiveRoutine() {
    for (;;) {
        RefreshHostConnected();
        DispatchReceived();
        co_await engine::NextFrame();
    }
}

void MessageController::RefreshHostConnected() {
    _hostConnected.store(_host.isConnected ? _host.isConnected() : false);
}

// Frames are moved to a local batch first, so the non-recursive receive mutex is free while hooks
// run and a hook may call Receive or ClearReceiveQueue. With 7 frames waiting, three calls take 3,
// 3 and 1.
void MessageController::DispatchReceived() {
    Bytes batch[MAX_FRAME];
    int n = 0;
    {
        std::lock_guard lock(_receiveMutex);
        while (n < MAX_FRAME && !_recevieQeueu.empty()) {
            batch[n++] = std::move(_recevieQeueu.front());
            _recevieQeueu.pop_front();
        }
    }
    // Each frame gets its own guard, so an exception from one does not lose the rest of the batch.
    for (int i = 0; i < n; ++i) RunHook("ParseBytes", [&] { ParseBytes(batch[i]); });
}

// Turns any exception into a log entry. Without this it would escape into the calling coroutine
// and end its loop.
void MessageController::RunHook(const char* what, const std::function<void()>& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        shell::DebugUtil::MyLogError("{0}: {1}", what, e.what());
    } catch (...) {
        shell::DebugUtil::MyLogError("{0}: unknown error", what);
    }
}

void MessageController::ParseBytes(const Bytes& bytes) {
    if (shell::DebugUtil::IsEnabled()) {
        shell::DebugUtil::MyLog("bytes Length:{0}", bytes.size());
        shell::DebugUtil::MyLog("Receive datas : {0}", shell::ByteExpand::ToCustomString(bytes));
    }
    // Data that is too short or lacks the AA 55 marker is not an error: the script gets it raw, or
    // it is discarded when no hook is set.
    if (bytes.size() < 4 || bytes[0] != 0xAA || bytes[1] != 0x55) {
        if (luaReceiveSpecail) luaReceiveSpecail(9999, bytes);
        return;
    }
    const size_t length = size_t(bytes[2]) * 256 + bytes[3];
    shell::DebugUtil::MyLog("data Length:{0}", length);
    // The length field counts from offset 4 and includes the checksum. A 3-byte body gives length
    // 11 and needs 15 bytes in all. Requiring at least 8 also keeps the code offsets below in
    // range and stops length - 8 from wrapping around.
    if (bytes.size() < length + 4 || length < 8) return;

    const uint8_t first = bytes[5];
    const uint8_t second = bytes[6];
    // Script pairs are tested before the registry, so a script can take over a pair that also has
    // a message class. The hook receives the whole frame, header included.
    if (MessageTypeExistLua(first, second)) {
        if (luaReceive) luaReceive(first, second, static_cast<int>(length), bytes);
        return;
    }
    auto* conf = MessageConf::instance();
    MessageType type = conf ? conf->GetTypeByMessageType(first, second) : nullptr;
    if (!type) {
        shell::DebugUtil::MyLogError("firstMessageCode:{0}, secondMessageCode:{1} not exist!", first, second);
        return;
    }
    shell::DebugUtil::MyLog("type:{0}", type->FullName());
    if (!type->IsMessageBase()) return;
    auto reply = std::dynamic_pointer_cast<MessageBase>(type->Create());
    if (!reply) return;
    auto bodyStart = bytes.begin() + static_cast<std::ptrdiff_t>(MessageItem::HEADER_LENGTH);
    // Takes length - 8 bytes from offset 11, which leaves out the checksum and anything after it.
    // For length 11 that is bytes 11 to 13.
    reply->SetDataBytes(Bytes(bodyStart, bodyStart + static_cast<std::ptrdiff_t>(length - 8)));

    // Replies with a first code other than 160 or 240 are decoded but not published.
    auto name = ReplyName(first, second);
    if (!name) return;
    shell::DebugUtil::MyLog("RecevieMessage:{0},{1}", *NameOf(static_cast<ReceiveFirstMessageType>(first)), *name);
    if (auto* bus = shell::Facade::Instance()) bus->SendNotification(*name, reply);
}

// ---- script hooks ----

void MessageController::InitLuaMessageController() {
    // Works on a copy so that the lookups run without the lock and may themselves call
    // SetScriptLookup.
    ScriptLookup lookup;
    {
        std::lock_guard lock(g_lookupMutex);
        lookup = g_lookup;
    }
    luaReceive = lookup.findReceive ? lookup.findReceive("CSharpManager.recevieMessage") : LuaReceive{};
    luaReceiveSpecail =
        lookup.findReceiveSpecial ? lookup.findReceiveSpecial("CSharpManager.recevieSpecialMessage") : LuaReceiveSpecial{};
    // Forgets all script pairs, so AddMessageType calls have to come after this one.
    luaMessageTypes.clear();
}

// Duplicates are kept, and RemoveMessageType takes out one entry at a time, so a pair added twice
// must be removed twice.
void MessageController::AddMessageType(uint8_t first, uint8_t second) { luaMessageTypes.push_back({first, second}); }

void MessageController::RemoveMessageType(uint8_t first, uint8_t second) {
    for (auto it = luaMessageTypes.begin(); it != luaMessageTypes.end(); ++it)
        if (it->first == first && it->second == second) {
            // Erasing invalidates the iterator, hence the immediate return.
            luaMessageTypes.erase(it);
            return;
        }
}

bool MessageController::MessageTypeExistLua(uint8_t first, uint8_t second) const {
    for (const auto& p : luaMessageTypes)
        if (p.first == first && p.second == second) return true;
    return false;
}

// ---- screen channel ----

void MessageController::InitScreen() {
    strIP = _host.robotIp ? _host.robotIp() : std::string();
    // The old thread and socket must go first: assigning to a joinable std::thread terminates the
    // process, and the old socket may hold the same port.
    CloseScreen();

    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        shell::DebugUtil::MyLogError("InitScreen: {0}", std::strerror(errno));
        return;
    }
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    local.sin_port = htons(static_cast<uint16_t>(NetSettings::LocalScreenPort()));
    if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
        shell::DebugUtil::MyLogError("InitScreen: {0}", std::strerror(errno));
        ::close(fd);
        // CloseScreen has already reset the members, so a failed bind leaves the channel closed
        // with port 0.
        return;
    }
    socklen_t len = sizeof local;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &len);
    // Read back from the socket, so the real number is known even if port 0 was configured and the
    // system chose one.
    _screenPort = ntohs(local.sin_port);
    _screenFd = fd;

    in_addr robot{};
    _screenHasRobot = !strIP.empty() && ::inet_pton(AF_INET, strIP.c_str(), &robot) == 1;
    // Kept in network order, so it compares directly with the sender address from recvfrom.
    _screenRobotAddress = _screenHasRobot ? robot.s_addr : 0;
    if (!_screenHasRobot) shell::DebugUtil::MyLogWarning("InitScreen: no robot address; screen data is dropped");

    // The thread exits as soon as it sees the flag false, so the flag must be current before the
    // thread starts.
    RefreshHostConnected();
    // StopScreenThread left this true; it has to be cleared before the new thread reads it.
    _screenStop = false;
    // The descriptor and address are passed by value, so the thread does not read the non-atomic
    // members.
    _screenThread = std::thread(&MessageController::ScreenThreadMain, this, fd, _screenHasRobot, _screenRobotAddress);
}

void MessageController::CloseScreen() { StopScreenThread(); }

// The order matters: raise the flag, join, then close. Closing first could let the descriptor
// number be reused while the thread still polls it. The join waits about one 50 ms poll at most,
// and repeated calls find nothing left to do. It must not run on the screen thread, which cannot
// join itself.
void MessageController::StopScreenThread() {
    _screenStop = true;
    if (_screenThread.joinable()) _screenThread.join();
    if (_screenFd >= 0) {
        ::close(_screenFd);
        _screenFd = -1;
    }
    _screenPort = 0;
}

void MessageController::ScreenThreadMain(int fd, bool hasRobot, uint32_t robotAddress) {
    // Losing the host connection ends the loop for good; only another InitScreen starts a new
    // thread.
    while (!_screenStop.load() && _hostConnected.load()) {
        pollfd p{fd, POLLIN, 0};
        int r = ::poll(&p, 1, 50);
        if (r < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (r == 0 || !(p.revents & POLLIN)) continue;
        // Posted at full size whatever arrives: a 4-byte datagram is followed by six zeros, and a
        // longer one is cut to 10 bytes.
        Bytes buffer(SCREEN_BUFFER_SIZE, 0);
        sockaddr_in from{};
        socklen_t fromLen = sizeof from;
        ssize_t got = ::recvfrom(fd, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from), &fromLen);
        if (got < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            break;
        }
        // Only the robot may feed the screen channel.
        if (!hasRobot || from.sin_addr.s_addr != robotAddress) continue;
        if (_screenMailbox.Post(std::move(buffer)))
            if (uint64_t n = _screenDrops.Count())
                shell::DebugUtil::MyLogWarning("screen channel busy: {0} oldest datagrams dropped", n);
    }
}

// The script gets 8686 as the port argument even when the socket is bound to another port.
void MessageController::ReceiveScreen(const Bytes& buffer) {
    if (luaReceiveSpecail) luaReceiveSpecail(8686, buffer);
}

// ---- lifecycle ----

void MessageController::Start() {
    // Lets OnEnable restart the receive routine from now on; before this, starting it is left to
    // Start.
    _started = true;
    if (auto* r = host::RecvDataManager::instance()) {
        using D = engine::Delegate<void(const std::vector<uint8_t>&)>;
        r->receiveDataHandler.Add(D::Member(this, &MessageController::OnHostData));
        r->receiveScreenDataHandler.Add(D::Member(this, &MessageController::OnHostScreenData));
        _hostSubscribed = true;
    }
    _receiveRoutine = StartCoroutine(ReceiveRoutine());
}

// Reactivating the object finds its routines stopped, so receiving is resumed here. The running
// check prevents a second routine, which would double the number of frames taken per frame.
void MessageController::OnEnable() {
    if (_started && !engine::FrameLoop::Main().IsRunning(_receiveRoutine))
        _receiveRoutine = StartCoroutine(ReceiveRoutine());
}

// Queued frames are kept and leave once a later send starts the routine again.
void MessageController::OnDisable() {
    // Deactivating the object stops its routines; disabling only the component does not, and
    // then the sending routine is still at work.
    if (!gameObject() || !gameObject()->activeInHierarchy() || !engine::FrameLoop::Main().IsRunning(_sendRoutine))
        _isWork = false;
}

void MessageController::OnDestroy() {
    engine::FrameLoop::Main().StopRoutine(_receiveRoutine);
    if (auto* r = host::RecvDataManager::instance(); r && _hostSubscribed) {
        using D = engine::Delegate<void(const std::vector<uint8_t>&)>;
        // The delegate must name the same object and method as in Start to match the one added
        // there.
        r->receiveDataHandler.Remove(D::Member(this, &MessageController::OnHostData));
        r->receiveScreenDataHandler.Remove(D::Member(this, &MessageController::OnHostScreenData));
    }
    _hostSubscribed = false;
    luaReceive = nullptr;
    StopScreenThread();
}

}  // namespace protocol
