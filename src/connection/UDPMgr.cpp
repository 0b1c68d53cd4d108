/*
 * Runs two worker threads against one robot, one reading UDP datagrams and one holding a TCP
 * connection open. A datagram is encoded on the receive thread, queued in the mailbox and handed
 * over by Deliver, which picks the destination at that moment. Both threads use the stop signal
 * through a raw pointer, so it is created before they start and freed after they are joined. A
 * failed TCP side leaves UDP reception running.
 */
#include "connection/UDPMgr.h"

#include "connection/SocketUtil.h"
#include "host/RecvDataManager.h"
#include "platform/engine/core/Console.h"
#include "platform/engine/store/PlayerPrefs.h"
#include "platform/engine/time/FrameLoop.h"
#include "platform/host/Base64.h"
#include "protocol/MessageController.h"
#include "protocol/MessageItem.h"
#include "protocol/NetSettings.h"
#include "shell/DebugUtil.h"

namespace connection {
namespace {

using protocol::Bytes;
using shell::DebugUtil;

std::mutex g_receiverMutex;
std::function<void(const std::string&)> g_receiver;

// A frame built like every frame, with sequence number 00.
Bytes FixedFrame(uint8_t machine, uint8_t first, uint8_t second) {
    // Eleven leading bytes and ten body bytes give 21, and 21 - 3 = 18 (00 12) is the number of
    // bytes after the length field once the verify byte is added. The verify byte comes last
    // because it is computed from the frame with its length filled in.
    Bytes f{0xAA, 0x55, 0x00, 0x00, machine, first, second, 0, 0, 0, 0};
    Bytes body(10, 0);
    body[9] = 0x02;
    f.insert(f.end(), body.begin(), body.end());
    size_t len = f.size() - 3;
    f[2] = static_cast<uint8_t>(len >> 8);
    f[3] = static_cast<uint8_t>(len & 0xFF);
    f.push_back(protocol::MessageItem::GetVerifyByte(f));
    return f;
}

std::string HexWithCommas(const Bytes& b) {
    static const char* digits = "0123456789ABCDEF";
    std::string s;
    for (uint8_t x : b) {
        s += digits[x >> 4];
        s += digits[x & 0xF];
        s += ',';
    }
    return s;
}

}  // namespace

Bytes UDPMgr::StartFrame() { return FixedFrame(0x1B, 0xA0, 0x04); }
Bytes UDPMgr::KeepAliveFrame() { return FixedFrame(0x1B, 0x00, 0x04); }

void UDPMgr::SetHostDataReceiver(std::function<void(const std::string&)> receiver) {
    std::lock_guard lock(g_receiverMutex);
    g_receiver = std::move(receiver);
}

UDPMgr::UDPMgr() : _toFrameLoop(MAX_PENDING, [](std::string& text) { Deliver(text); }) {}

UDPMgr::~UDPMgr() { CloseSocket(); }

void UDPMgr::Deliver(const std::string& text) {
    // The receiver is copied under the lock and called after the lock is released, so it may
    // itself call SetHostDataReceiver without a deadlock.
    std::function<void(const std::string&)> receiver;
    {
        std::lock_guard lock(g_receiverMutex);
        receiver = g_receiver;
    }
    if (receiver) {
        receiver(text);
    } else if (auto* recv = host::RecvDataManager::instance()) {
        recv->Platform2Holm_OnReveiveDataSuccessIn9999(text);
    } else if (auto* mc = protocol::MessageController::instance()) {
        if (auto bytes = hostactivity::Base64::Decode(text)) mc->Receive(std::move(*bytes));
    }
}

void UDPMgr::Start() { CreateSocket(protocol::NetSettings::DiagnosticRobotIp(), protocol::NetSettings::RobotDataPort()); }

void UDPMgr::OnDestroy() { CloseSocket(); }

void UDPMgr::CreateSocket(const std::string& ipStr, int port) {
    if (port == 0 || ipStr.empty()) {
        DebugUtil::MyLog("ip or port is null , CreateSocket failed");
        return;
    }
    // The old threads must be joined before receiveThread and keepAliveThread are assigned below,
    // since assigning to a joinable std::thread ends the program.
    CloseSocket();
    std::string error;
    auto address = ResolveIPv4(ipStr, &error);
    if (!address) {
        DebugUtil::MyLogError("CreateSocket: {0}", error);
        return;
    }
    ipEnd = {*address, static_cast<uint16_t>(port)};
    int localPort = engine::PlayerPrefs::GetInt(LOCAL_PORT_KEY, port);
    auto udp = hostactivity::Socket::BindUdp(0, static_cast<uint16_t>(localPort), false, &error);
    if (!udp) {
        DebugUtil::MyLogError("CreateSocket: {0}", error);
        return;
    }
    clientSocket = std::make_shared<hostactivity::Socket>(std::move(*udp));
    serverEnd = {0, clientSocket->LocalPort()};
    _localPort = clientSocket->LocalPort();
    DebugUtil::MyLog("CreateSocket successful");
    _signal = std::make_unique<engine::StopSignal>();
    receiveThread = std::thread(&UDPMgr::ReceiveLoop, this, _signal.get(), clientSocket);

    // The TCP side connects on the keep-alive thread, so an absent robot never stalls the frame loop.
    hostactivity::Endpoint tcpEnd{*address, static_cast<uint16_t>(protocol::NetSettings::TcpPort())};
    keepAliveThread = std::thread(&UDPMgr::KeepAliveLoop, this, _signal.get(), tcpEnd);
}

void UDPMgr::KeepAliveLoop(engine::StopSignal* s, hostactivity::Endpoint tcpEnd) {
    std::string error;
    auto tcp = ConnectTcpInterruptible(tcpEnd, 3000, s->stop, &error);
    Bytes start = StartFrame();
    if (!tcp || !tcp->SendAll(start.data(), start.size(), 2000, &error)) {
        if (!s->stop.load()) {
            DebugUtil::MyLog("Fail to connect server");
            DebugUtil::MyLog("{0}", error);
        }
        return;
    }
    {
        // CloseSocket raises the stop before it takes this lock, so it either finds the socket
        // here and shuts it down, or the loop below sees the stop.
        std::lock_guard lock(_tcpMutex);
        tcpclientSocket = std::make_shared<hostactivity::Socket>(std::move(*tcp));
    }
    _tcpConnected = true;
    const Bytes frame = KeepAliveFrame();
    while (!s->stop.load()) {
        // A failed send ends the thread; nothing reconnects until CreateSocket runs again.
        if (!tcpclientSocket->SendAll(frame.data(), frame.size(), 2000)) {
            _tcpConnected = false;
            return;
        }
        if (!s->Sleep(keepAliveIntervalMs)) return;
    }
}

void UDPMgr::ReceiveLoop(engine::StopSignal* s, std::shared_ptr<hostactivity::Socket> sock) {
    while (!s->stop.load()) {
        int r = sock->WaitReadable(50);
        if (r == 0) continue;
        // This second look at the stop keeps a wait that ended through a teardown from being
        // logged as a receive failure.
        if (s->stop.load()) return;
        auto data = r < 0 ? std::nullopt : sock->ReceiveFrom(nullptr, 1024);
        if (!data) {
            DebugUtil::MyLog("receive fail");
        } else {
            DebugUtil::MyLog("返回数据:{0}", HexWithCommas(*data));
            // The size test guards index 6. The A0 04 pair, as in StartFrame, is held back here,
            // while a datagram with KeepAliveFrame's 00 04 goes on to the frame loop.
            bool heartbeatReply = data->size() > 6 && (*data)[5] == 0xA0 && (*data)[6] == 0x04;
            if (!heartbeatReply) {
                if (_toFrameLoop.Post(hostactivity::Base64::Encode(*data)))
                    if (uint64_t n = _drops.Count())
                        DebugUtil::MyLogWarning("UDPMgr: the app is behind, {0} oldest datagrams dropped", n);
            }
        }
        // The pause follows failures too, so a socket that keeps failing doesn't spin the thread.
        if (!s->Sleep(receivePauseMs)) return;
    }
}

void UDPMgr::SendData(const Bytes& senddatas) {
    if (!clientSocket) return;
    std::string error;
    if (!clientSocket->SendTo(ipEnd, senddatas, &error)) DebugUtil::MyLogError("SendData: {0}", error);
}

// The stop and the shutdowns come first so that the threads leave their waits, then the joins, and
// only then is what they use released. Each step allows for a missing object, so a second call has
// nothing left to do. Neither worker thread may call this, as it would join itself.
void UDPMgr::CloseSocket() {
    if (_signal) _signal->Raise();
    if (clientSocket) clientSocket->Shutdown();
    {
        std::lock_guard lock(_tcpMutex);
        if (tcpclientSocket) tcpclientSocket->Shutdown();
    }
    if (receiveThread.joinable()) receiveThread.join();
    if (keepAliveThread.joinable()) keepAliveThread.join();
    clientSocket.reset();
    tcpclientSocket.reset();
    _signal.reset();
    _localPort = 0;
    _tcpConnected = false;
}

}  // namespace connection
