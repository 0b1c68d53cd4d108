/*
 * Finds a robot by UDP broadcast, then talks to it over TCP and watches that it stays alive.
 * StartAttempt clears the previous attempt, opens the reply listener and starts broadcasting;
 * received frames are handed to the MessageController, and the bus handlers for robot replies set
 * the address and call StartTcp. From then on RunTcp sends queued frames while ReceiveTcp cuts the
 * incoming stream into frames. Each heartbeat reply leads to the next request, and ConnectionCheck
 * reports a disconnect after too long a silence. Threads must be stopped and joined before their
 * sockets and signals are released.
 */
#include "connection/ScanningController.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <unistd.h>

#include <chrono>

#include "connection/SocketUtil.h"
#include "host/CallManager.h"
#include "host/RecvDataManager.h"
#include "platform/engine/core/AppVersion.h"
#include "platform/host/DesktopHostActivity.h"
#include "platform/host/RobotFrameReader.h"
#include "platform/engine/store/CredentialStore.h"
#include "platform/engine/store/PlayerPrefs.h"
#include "platform/engine/time/Clock.h"
#include "platform/engine/time/FrameLoop.h"
#include "protocol/DottedVersion.h"
#include "protocol/MessageClass.h"
#include "protocol/MessageConf.h"
#include "protocol/MessageController.h"
#include "protocol/MessageItem.h"
#include "protocol/Messages.h"
#include "protocol/NetSettings.h"
#include "resources/ResMgr.h"
#include "shell/ByteExpand.h"
#include "shell/DebugUtil.h"
#include "shell/Facade.h"

namespace connection {
namespace {

using protocol::Bytes;
using shell::DebugUtil;

// Guards both hooks below. Callers copy a hook under the lock and run the copy after releasing it,
// so a hook may call the setters without deadlocking.
std::mutex g_hooksMutex;
std::function<void(const std::string&)> g_reporter;
std::function<std::string()> g_appVersion;

// The longest single wait in the receive loops, and so about how long a raised stop signal can go
// unnoticed there.
constexpr int POLL_MS = 50;
constexpr int CONNECT_TIMEOUT_MS = static_cast<int>(ScanningController::TIMEOUT * 1000);
constexpr int SEND_TIMEOUT_MS = 2000;

std::string Hex(const Bytes& b) { return shell::ByteExpand::ToCustomString(b); }

double Now() { return engine::Time::realtimeSinceStartup(); }

std::string AppVersion() {
    std::function<std::string()> p;
    {
        std::lock_guard lock(g_hooksMutex);
        p = g_appVersion;
    }
    if (p) return p();
    // The installed version the resources belong to, else the host's package version.
    if (auto* res = resources::ResMgr::instance(); res && !res->appVersion.versions.empty())
        return res->appVersion.ToString();
    if (auto* cm = host::CallManager::instance()) return cm->GetPackVersionNum();
    return engine::PACKAGED_APP_VERSION;
}

template <typename T>
std::shared_ptr<T> BodyOf(const shell::INotificationPtr& note) {
    // Null for a missing note as well as for a body of another type, so the handlers need one test
    // for both.
    return note ? std::dynamic_pointer_cast<T>(note->Body()) : nullptr;
}

}  // namespace

// ---- construction, settings ----

ScanningController::ScanningController() = default;

// A std::thread that is still joinable ends the process when it is destroyed, so the threads are
// joined here even if OnDestroy never ran.
ScanningController::~ScanningController() { TearDown(); }

void ScanningController::SetConnectResultReporter(std::function<void(const std::string&)> reporter) {
    std::lock_guard lock(g_hooksMutex);
    g_reporter = std::move(reporter);
}

void ScanningController::SetAppVersionProvider(std::function<std::string()> provider) {
    std::lock_guard lock(g_hooksMutex);
    g_appVersion = std::move(provider);
}

// Splits the stored list once and answers from memory afterwards. Empty parts are skipped:
// "home||school" gives "home" and "school", and an empty setting gives an empty list.
const std::vector<std::string>& ScanningController::ssids() {
    if (!_ssidsLoaded) {
        _ssidsLoaded = true;
        _ssids.clear();
        std::string all = engine::PlayerPrefs::GetString("SSIDS", "");
        size_t start = 0;
        while (start <= all.size() && !all.empty()) {
            size_t bar = all.find('|', start);
            std::string part = all.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
            if (!part.empty()) _ssids.push_back(part);
            if (bar == std::string::npos) break;
            start = bar + 1;
        }
    }
    return _ssids;
}

std::string ScanningController::ssid() const { return engine::PlayerPrefs::GetString("SSID", ""); }

void ScanningController::SetSsid(const std::string& value) {
    if (value.empty()) return;
    engine::PlayerPrefs::SetString("SSID", value);
    const auto& list = ssids();
    for (const auto& s : list)
        if (s == value) return;
    // The bar separates names in SSIDS, so "lab|2" would be read back as "lab" and "2". The name
    // is still stored above as the current network.
    if (value.find('|') != std::string::npos) {
        DebugUtil::MyLogWarning("network name {0} holds \"|\": not added to SSIDS", value);
        return;
    }
    _ssids.push_back(value);
    std::string joined;
    for (size_t i = 0; i < _ssids.size(); ++i) joined += (i ? "|" : "") + _ssids[i];
    engine::PlayerPrefs::SetString("SSIDS", joined);
}

// The password is filed under the current network name, "home_password" for "home". SetSsid
// therefore has to come before SetSsidPassword when both change, or the password lands under the
// earlier name.
std::string ScanningController::ssidPassword() {
    std::string name = ssid();
    if (name.empty()) return {};
    return engine::CredentialStore::GetString(name + "_password", "");
}

void ScanningController::SetSsidPassword(const std::string& value) {
    std::string name = ssid();
    if (name.empty() || value.empty()) return;
    engine::CredentialStore::SetString(name + "_password", value);
}

bool ScanningController::broadcastReceived() const {
    std::lock_guard lock(_obj);
    return _broadcastReceived;
}

void ScanningController::SetBroadcastReceived(bool value) {
    std::lock_guard lock(_obj);
    _broadcastReceived = value;
}

void ScanningController::SetConnected(bool value) {
    // Only a change is reported, so the repeated calls made by each heartbeat reply stay silent. A
    // reporter that has been set takes the place of the RecvDataManager call.
    if (value == _connected) return;
    _connected = value;
    std::function<void(const std::string&)> r;
    {
        std::lock_guard lock(g_hooksMutex);
        r = g_reporter;
    }
    const char* text = value ? "Connect" : "DisConnect";
    if (r)
        r(text);
    else if (auto* recv = host::RecvDataManager::instance())
        recv->Platform2Holm_OnConnectResultCB(text);
}

// ---- bus ----

void ScanningController::RegisterMessage() {
    auto* bus = shell::Facade::Instance();
    if (!bus) return;
    using H = shell::NotifyHandler;
    bus->RegisterObserver("HotspotResponse", H::Member(this, &ScanningController::OnHotspotResponse));
    bus->RegisterObserver("WIFIResponse", H::Member(this, &ScanningController::OnWIFIResponse));
    bus->RegisterObserver("HeartbeatResponse", H::Member(this, &ScanningController::OnHeartbeatResponse));
    bus->RegisterObserver("CeridaWIFIResponse", H::Member(this, &ScanningController::OnCeridaWIFIResponse));
    bus->RegisterObserver("CeridaHeartbeatResponse", H::Member(this, &ScanningController::OnCeridaHeartbeatResponse));
    _registered = true;
}

// Removal names the same object and method pairs as RegisterMessage. An observer added there needs
// its line here too, or the bus would keep a handler pointing at a destroyed object.
void ScanningController::UnRegisterMessage() {
    auto* bus = shell::Facade::Instance();
    if (!bus) return;
    using H = shell::NotifyHandler;
    bus->RemoveObserver("HotspotResponse", H::Member(this, &ScanningController::OnHotspotResponse));
    bus->RemoveObserver("WIFIResponse", H::Member(this, &ScanningController::OnWIFIResponse));
    bus->RemoveObserver("HeartbeatResponse", H::Member(this, &ScanningController::OnHeartbeatResponse));
    bus->RemoveObserver("CeridaWIFIResponse", H::Member(this, &ScanningController::OnCeridaWIFIResponse));
    bus->RemoveObserver("CeridaHeartbeatResponse", H::Member(this, &ScanningController::OnCeridaHeartbeatResponse));
    _registered = false;
}

void ScanningController::Start() { RegisterMessage(); }

void ScanningController::OnDestroy() {
    // The observers go first, so that no reply can start a new connection while the old one is
    // taken down.
    UnRegisterMessage();
    engine::FrameLoop::Main().StopRoutine(_connectionCheck);
    TearDown();
}

// ---- attempts ----

void ScanningController::HotspotUdpConnect() { StartAttempt(AttemptKind::Hotspot); }
void ScanningController::WIFIUdpConnect() { StartAttempt(AttemptKind::CereboWifi); }
void ScanningController::CeridaWIFIUdpConnect() { StartAttempt(AttemptKind::CeridaWifi); }

// Without a MessageController the frame is built directly from the message's code pair; without a
// MessageConf as well, that pair is a default one.
Bytes ScanningController::Frame(const std::shared_ptr<protocol::IMessage>& m) const {
    if (auto* mc = protocol::MessageController::instance()) return mc->GetBytes(m);
    auto* conf = protocol::MessageConf::instance();
    protocol::CodePair p = conf ? conf->GetMessageTypeByType(protocol::MessageClass::OfObject(*m)) : protocol::CodePair{};
    return protocol::MessageItem(m, p.first, p.second).messageItemBytes;
}

void ScanningController::StartAttempt(AttemptKind kind) {
    protocol::MessageConf::SetMachineType(machineType);
    // Joins the previous attempt's threads before the fields they read are changed. It also clears
    // the reply socket; StartUdpReceive returns early while one exists.
    TearDown();
    SetBroadcastReceived(false);
    _broadcastsSent = 0;

    if (kind == AttemptKind::Hotspot) {
        _broadcastBytes = Frame(std::make_shared<protocol::HotspotRequest>());
        DebugUtil::MyLog("HotspotRequest:{0}", Hex(_broadcastBytes));
    } else if (kind == AttemptKind::CereboWifi) {
        auto m = std::make_shared<protocol::WIFIRequest>();
        m->ssid = ssid();
        m->pwd = ssidPassword();
        _broadcastBytes = Frame(m);  // carries the password: not logged
    } else {
        // This request carries the phone's own address, so the address must be known before the
        // frame is built. The other kinds need it only for binding the listener below.
        if (_localIp.empty()) _localIp = GetAddressIP();
        auto m = std::make_shared<protocol::CeridaWIFIRequest>();
        m->SetIp(_localIp);
        _broadcastBytes = Frame(m);
        DebugUtil::MyLog("CeridaWIFIRequest:{0}", Hex(_broadcastBytes));
    }
    if (_localIp.empty()) _localIp = GetAddressIP();
    // The listener is opened before the first broadcast so that a quick reply finds its port
    // already bound.
    StartUdpReceive();
    StartBroadcast();
}

// The order matters: raise the signals, shut the sockets down, join, and only then reset. The
// loops hold plain pointers to the stop signals, which must outlive them. It must not run on one
// of the threads it joins. With nothing running each step finds nothing to do, so it can be called
// again at any time from the owner's side.
void ScanningController::TearDown() {
    if (_broadcastStop) _broadcastStop->Raise();
    if (_listenerStop) _listenerStop->Raise();
    {
        // The broadcast thread closes its socket when it is done; never shut down a closed one.
        std::lock_guard lock(_broadcastSocketMutex);
        if (_udpBroadcastSocket) _udpBroadcastSocket->Shutdown();
    }
    if (_udp9999Client) _udp9999Client->Shutdown();
    if (_sendBroadcastThread.joinable()) _sendBroadcastThread.join();
    if (_udp9999ReceiveThread.joinable()) _udp9999ReceiveThread.join();
    _udpBroadcastSocket.reset();
    _udp9999Client.reset();
    _broadcastStop.reset();
    _listenerStop.reset();
    _replyPort = 0;
    _udp8890Socket.reset();
    TearDownTcp();
    // Zero means that no robot is chosen yet, which lets the next listener accept replies from any
    // sender.
    _robotAddress = 0;
}

// Ends the connection and empties its send queue, so that frames meant for the old connection are
// never sent on the next one.
void ScanningController::TearDownTcp() {
    if (_tcp) {
        _tcp->signal.Raise();
        {
            std::lock_guard lock(_tcp->sockMutex);
            _tcp->_tcp10086Socket.Shutdown();
        }
        // The connect thread is joined first because it is the one that creates the receive
        // thread. After this join, the joinable test on the next line is final.
        if (_tcp->_tcp10086ConnectThread.joinable()) _tcp->_tcp10086ConnectThread.join();
        if (_tcp->_tcp10086ReceiveThread.joinable()) _tcp->_tcp10086ReceiveThread.join();
        _tcp.reset();
    }
    std::lock_guard lock(_queueMutex);
    _tcp10086SendQueue.clear();
}

// The threads get a weak reference, so a frame that arrives after the MessageController is gone is
// dropped by HandOn and does not touch a dead object.
ScanningController::Receiver ScanningController::MessageReceiver() const {
    auto* mc = protocol::MessageController::instance();
    return mc ? Receiver(mc->weak_from_this()) : Receiver();
}

void ScanningController::HandOn(const Receiver& receiver, Bytes frame) {
    // The locked pointer keeps the controller alive for the whole of Receive. The cast is needed
    // because the weak reference is to a base type.
    auto alive = receiver.lock();
    if (auto* mc = dynamic_cast<protocol::MessageController*>(alive.get())) mc->Receive(std::move(frame));
}

void ScanningController::StartUdpReceive() {
    if (_udp9999Client) return;
    std::string error;
    uint32_t local = 0;  // any address when the phone's address is unknown
    if (auto a = hostactivity::ParseIPv4(_localIp)) local = *a;
    auto sock = hostactivity::Socket::BindUdp(local, static_cast<uint16_t>(protocol::NetSettings::ReplyPort()), false, &error);
    if (!sock) {
        DebugUtil::MyLogError("ReceiveUdp9999Data:{0}", error);
        return;
    }
    _udp9999Client = std::make_shared<hostactivity::Socket>(std::move(*sock));
    // Read back from the socket, since binding to port 0 lets the system pick the port.
    _replyPort = _udp9999Client->LocalPort();
    _listenerStop = std::make_unique<engine::StopSignal>();
    _udp9999ReceiveThread =
        std::thread(&ScanningController::ListenLoop, this, _listenerStop.get(), _udp9999Client, MessageReceiver());
}

// Runs on the listener thread until stop is raised or the socket fails. The shared pointer keeps
// the socket object alive for as long as the loop uses it.
void ScanningController::ListenLoop(engine::StopSignal* signal, std::shared_ptr<hostactivity::Socket> sock, Receiver receiver) {
    for (;;) {
        if (signal->stop.load()) {
            DebugUtil::MyLog("ReceiveUdp9999Data:{0}", "closed");
            return;
        }
        int r = sock->WaitReadable(POLL_MS);
        if (r == 0) continue;
        if (r < 0 || signal->stop.load()) {
            DebugUtil::MyLog("ReceiveUdp9999Data:{0}", signal->stop.load() ? "closed" : ErrnoText());
            return;
        }
        hostactivity::Endpoint from;
        auto data = sock->ReceiveFrom(&from);
        if (!data) {
            DebugUtil::MyLogError("ReceiveUdp9999Data:{0}", ErrnoText());
            return;
        }
        uint32_t robot = _robotAddress.load();
        if (robot != 0 && from.address != robot) continue;  // only the robot, once it is known
        uint64_t bad = 0;
        // One datagram may yield several frames; each is handed on separately, and the malformed
        // pieces are only counted.
        for (auto& part : hostactivity::RobotFrameReader::DatagramParts(std::move(*data), MAX_FRAME_LENGTH, &bad))
            HandOn(receiver, std::move(part));
        CountMalformed(bad);
    }
}

void ScanningController::StartBroadcast() {
    std::string error;
    auto target = hostactivity::ParseIPv4(protocol::NetSettings::BroadcastAddress());
    if (!target) {
        DebugUtil::MyLogError("broadcast address {0} is not an IPv4 address", protocol::NetSettings::BroadcastAddress());
        return;
    }
    auto sock = hostactivity::Socket::BindUdp(0, 0, true, &error);
    if (!sock) {
        DebugUtil::MyLogError("SendBroadcast:{0}", error);
        return;
    }
    _udpBroadcastSocket = std::make_shared<hostactivity::Socket>(std::move(*sock));
    _broadcastStop = std::make_unique<engine::StopSignal>();
    _ipPortBroadcast = {*target, static_cast<uint16_t>(protocol::NetSettings::BroadcastPort())};
    // The thread gets its own copies of the endpoint and the frame, so later changes to the
    // members do not reach a running broadcast.
    _sendBroadcastThread = std::thread(&ScanningController::BroadcastLoop, this, _broadcastStop.get(),
                                       _udpBroadcastSocket, _ipPortBroadcast, _broadcastBytes);
}

void ScanningController::BroadcastLoop(engine::StopSignal* signal, std::shared_ptr<hostactivity::Socket> sock,
                                       hostactivity::Endpoint to, Bytes frame) {
    // Sending ends at the limit, after a reply, on stop or on a send error. With maxBroadcasts at
    // 3, frames leave at about 0, 1 and 2 intervals, and one more interval passes before the loop
    // ends.
    for (int sent = 0; sent < maxBroadcasts && !broadcastReceived() && !signal->stop.load(); ++sent) {
        std::string error;
        if (!sock->SendTo(to, frame, &error)) {
            DebugUtil::MyLogError("SendBroadcast:{0}", error);
            break;
        }
        ++_broadcastsSent;
        if (!signal->Sleep(broadcastIntervalMs)) break;
    }
    std::lock_guard lock(_broadcastSocketMutex);
    sock->Close();
}

void ScanningController::OpenUdp8890() {
    std::string error;
    auto sock = hostactivity::Socket::BindUdp(0, static_cast<uint16_t>(protocol::NetSettings::Local8890Port()), false, &error);
    if (!sock) {
        DebugUtil::MyLogError("SendUdp8890Data:{0}", error);
        return;
    }
    _udp8890Socket = std::make_unique<hostactivity::Socket>(std::move(*sock));
}

// ---- replies ----

namespace {
// File transfers and the host's own datagrams go through the desktop host: it must talk to the
// robot this scan found.
void HandRobotAddressToHost(const std::string& address) {
    if (auto host = hostactivity::DesktopHostActivity::Installed()) host->SetRobotAddress(address);
}
}  // namespace

bool ScanningController::OnAddressReply(bool connectable, const Bytes& ips) {
    // Even a refusal ends the broadcasts, since it shows that a robot has heard them.
    SetBroadcastReceived(true);
    if (!connectable || ips.size() < 4) {
        DebugUtil::MyLogError("请勿重复连接机器人！");
        return true;
    }
    ip = protocol::DottedVersion::ToText(ips);
    HandRobotAddressToHost(ip);
    OpenUdp8890();
    // StartTcp must come before the request: it empties the queue, and QueueTcp discards frames
    // while there is no connection object. The request then waits in the queue until the socket is
    // connected.
    StartTcp(ip);
    SendConnectRequest();
    return true;
}

bool ScanningController::OnHotspotResponse(const shell::INotificationPtr& note) {
    auto r = BodyOf<protocol::HotspotResponse>(note);
    return r ? OnAddressReply(r->connectable, r->ips) : true;
}

bool ScanningController::OnWIFIResponse(const shell::INotificationPtr& note) {
    auto r = BodyOf<protocol::WIFIResponse>(note);
    return r ? OnAddressReply(r->connectable, r->ips) : true;
}

bool ScanningController::OnCeridaWIFIResponse(const shell::INotificationPtr& note) {
    auto r = BodyOf<protocol::CeridaWIFIResponse>(note);
    if (!r) return true;
    SetBroadcastReceived(true);
    std::string address = protocol::DottedVersion::ToText(r->ips);
    DebugUtil::MyLog("Ceridaip:{0}", address);
    if (!r->tcpConnectable || r->ips.size() < 4) {
        DebugUtil::MyLogError("请勿重复连接机器人！");
        return true;
    }
    ip = address;
    // The fourth address byte goes into each Cerida heartbeat request, so it is set before the
    // first one is built below. This path opens with a heartbeat and sends no ConnectRequest.
    ipEndPosition = r->ips[3];
    HandRobotAddressToHost(ip);
    StartTcp(ip);
    SendCeridaHeartbeat();
    return true;
}

void ScanningController::OnHeartbeat(const Bytes& stm32Version, bool cerida) {
    DebugUtil::MyLog("收到心跳，STM32:{0}", Hex(stm32Version));
    // Set before the check can be restarted below; with the old time the new check could see a
    // long silence and report a disconnect at once.
    _lastHeartbeatTime = Now();
    SetConnected(true);
    // A reply after the check gave up (the robot was silent for a while), or one that came over
    // the host's connection rather than ours, is watched as well, so a later silence is still
    // reported and connected never stays true with nobody watching it.
    if (!engine::FrameLoop::Main().IsRunning(_connectionCheck)) RestartConnectionCheck();
    if (cerida)
        SendCeridaHeartbeat();
    else
        SendCereboHeartbeat();
}

bool ScanningController::OnHeartbeatResponse(const shell::INotificationPtr& note) {
    if (auto r = BodyOf<protocol::HeartbeatResponse>(note)) OnHeartbeat(r->STM32Version, false);
    return true;
}

bool ScanningController::OnCeridaHeartbeatResponse(const shell::INotificationPtr& note) {
    if (auto r = BodyOf<protocol::CeridaHeartbeatResponse>(note)) OnHeartbeat(r->STM32Version, true);
    return true;
}

// ---- requests ----

void ScanningController::SendConnectRequest() {
    auto m = std::make_shared<protocol::ConnectRequest>();
    m->appType = static_cast<uint8_t>(appType);
    m->appVersion = AppVersion();
    SendTcp10086Data(Frame(m));
    DebugUtil::MyLog("发送 SendTCP10086ConnectRequest 一次！");
}

bool ScanningController::CoalesceHeartbeat() {
    // One heartbeat request waiting answers every reply that came before it leaves.
    if (!_tcp || !HeartbeatWaiting()) return false;
    if (uint64_t n = _heartbeatCoalesced.Count())
        DebugUtil::MyLog("heartbeat request already waiting: {0} replies answered by it", n);
    return true;
}

void ScanningController::SendCereboHeartbeat() {
    if (CoalesceHeartbeat()) return;
    auto m = std::make_shared<protocol::HeartbeatRequest>();
    m->appType = static_cast<uint8_t>(appType);
    m->appVersion = AppVersion();
    Bytes f = Frame(m);
    // The flag marks the frame as a heartbeat, which is what HeartbeatWaiting looks for when the
    // next reply comes in.
    QueueTcp(f, true);
    DebugUtil::MyLog("Cerebo发送心跳:{0}", Hex(f));
}

void ScanningController::SendCeridaHeartbeat() {
    if (CoalesceHeartbeat()) return;
    auto m = std::make_shared<protocol::CeridaHeartbeatRequest>();
    m->appType = static_cast<uint8_t>(appType);
    m->appVersion = AppVersion();
    m->ipEndPosition = ipEndPosition;
    Bytes f = Frame(m);
    QueueTcp(f, true);
    DebugUtil::MyLog("Cerida发送心跳:{0}", Hex(f));
}

void ScanningController::SendTcp10086Data(const Bytes& bytes) { QueueTcp(bytes, false); }

void ScanningController::QueueTcp(const Bytes& bytes, bool heartbeat) {
    // Without a connection of ours the frame could never leave: the next connection starts with
    // an empty queue. Heartbeat replies from the host's own connection would otherwise pile up.
    if (bytes.empty() || !_tcp) return;
    size_t dropped = 0;
    {
        std::lock_guard lock(_queueMutex);
        // Makes room by dropping from the front, so the newest frames survive. A full queue loses
        // one frame, then takes the new one and is exactly full again.
        while (_tcp10086SendQueue.size() >= MAX_TCP_QUEUE) {
            _tcp10086SendQueue.pop_front();
            ++dropped;
        }
        _tcp10086SendQueue.push_back(TcpFrame{bytes, heartbeat});
    }
    if (uint64_t n = _tcpDrops.Count(dropped))
        DebugUtil::MyLogWarning("SendTcp10086Data: queue full, {0} oldest frames dropped", n);
}

bool ScanningController::HeartbeatWaiting() const {
    std::lock_guard lock(_queueMutex);
    for (const auto& f : _tcp10086SendQueue)
        if (f.heartbeat) return true;
    return false;
}

void ScanningController::CountMalformed(uint64_t n) {
    // The count is handed over on each call, but a line is logged only when the counter answers
    // with a number other than zero.
    if (uint64_t d = _malformedDrops.Count(n)) DebugUtil::MyLogWarning("robot data: {0} malformed pieces skipped", d);
}

size_t ScanningController::TcpQueueCount() const {
    std::lock_guard lock(_queueMutex);
    return _tcp10086SendQueue.size();
}

// Tells whether the TCP socket is up. This differs from _connected, which follows heartbeat
// replies and can stay true for a while after the socket has closed.
bool ScanningController::TcpConnected() const { return _tcp && _tcp->connected.load(); }

void ScanningController::SendUdp9999Data(const Bytes& bytes) {
    // Data goes out through the listening socket, so the robot sees the reply port as its source.
    // Before the first heartbeat reply the call does nothing.
    if (!_udp9999Client || !_connected) return;
    DebugUtil::MyLog("SendUdp9999Data:{0}", Hex(bytes));
    std::string error;
    if (!_udp9999Client->SendTo(_9999CIPEndPoint, bytes, &error)) {
        DebugUtil::MyLogError("SendUdp9999Data:{0}", "sending to " + _9999CIPEndPoint.ToString() + " failed");
        DebugUtil::MyLogError("SendUdp9999Data:{0}", error);
    }
}

void ScanningController::SendUdp8890Data(const Bytes& bytes) {
    DebugUtil::MyLog("SendUdp8890Data:{0}", Hex(bytes));
    std::string error = "no 8890 socket";
    if (!_udp8890Socket || !_udp8890Socket->SendTo(_8890IPEndPoint, bytes, &error))
        DebugUtil::MyLogError("SendUdp8890Data:{0}", error);
}

// A configured address wins. Otherwise the host name is resolved and the last IPv4 result is
// taken. Any failure gives an empty string, with which StartUdpReceive binds to any address.
std::string ScanningController::GetAddressIP() {
    std::string configured = protocol::NetSettings::LocalIp();
    if (!configured.empty()) return configured;
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0) return {};
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* res = nullptr;
    if (::getaddrinfo(name, nullptr, &hints, &res) != 0 || !res) return {};
    std::string last;
    for (addrinfo* p = res; p; p = p->ai_next)
        if (p->ai_family == AF_INET)
            last = hostactivity::IPv4Text(ntohl(reinterpret_cast<sockaddr_in*>(p->ai_addr)->sin_addr.s_addr));
    ::freeaddrinfo(res);
    return last;
}

// ---- TCP ----

void ScanningController::StartTcp(const std::string& address) {
    std::string error;
    auto a = ResolveIPv4(address, &error);
    if (!a) {
        DebugUtil::MyLogError("CreateTcp10086Socket:{0}", error);
        return;
    }
    // From here on ListenLoop ignores datagrams from other senders.
    _robotAddress = *a;
    _10086IPEndPoint = {*a, static_cast<uint16_t>(protocol::NetSettings::TcpPort())};
    _9999CIPEndPoint = {*a, static_cast<uint16_t>(protocol::NetSettings::RobotDataPort())};
    _8890IPEndPoint = {*a, static_cast<uint16_t>(protocol::NetSettings::Robot8890Port())};
    TearDownTcp();  // one connection at a time: a second reply replaces the first connection
    _tcp = std::make_unique<Tcp>();
    _tcp->_tcp10086ConnectThread = std::thread(&ScanningController::RunTcp, this, _tcp.get(), _10086IPEndPoint, MessageReceiver());
    // Counts the start as a sign of life, giving the robot the full TIMEOUT to connect and answer
    // its first heartbeat before the check reports silence.
    _lastHeartbeatTime = Now();
    RestartConnectionCheck();
}

// Connects, starts the receive thread and then stays on as the sending thread. A failed connect or
// send ends it without another try; a new connection comes only from StartTcp.
void ScanningController::RunTcp(Tcp* tcp, hostactivity::Endpoint to, Receiver receiver) {
    std::string error;
    auto sock = ConnectTcpInterruptible(to, CONNECT_TIMEOUT_MS, tcp->signal.stop, &error);
    if (!sock) {
        if (!tcp->signal.stop.load()) DebugUtil::MyLogError("CreateTcp10086Socket:{0}", error);
        return;
    }
    {
        std::lock_guard lock(tcp->sockMutex);
        // Tested again under the lock that TearDownTcp takes after raising the signal. Either the
        // socket is already stored and gets shut down there, or this thread leaves here without
        // starting a receive thread.
        if (tcp->signal.stop.load()) return;
        tcp->_tcp10086Socket = std::move(*sock);
        tcp->connected = true;
        tcp->_tcp10086ReceiveThread = std::thread(&ScanningController::ReceiveTcp, this, tcp, receiver);
    }
    // Send: at most one frame per round, rounds tcpSendIntervalMs apart.
    for (;;) {
        if (tcp->signal.stop.load()) return;
        Bytes frame;
        {
            // Taken out before it is sent: the queue holds only frames still to go.
            std::lock_guard lock(_queueMutex);
            if (!_tcp10086SendQueue.empty()) {
                frame = std::move(_tcp10086SendQueue.front().bytes);
                _tcp10086SendQueue.pop_front();
            }
        }
        if (!frame.empty()) {
            if (!tcp->_tcp10086Socket.SendAll(frame.data(), frame.size(), SEND_TIMEOUT_MS, &error)) {
                if (!tcp->signal.stop.load()) DebugUtil::MyLogError("SendTcp10086Data:{0}", error);
                // The failed frame has already left the queue and is not put back.
                tcp->connected = false;
                return;
            }
        }
        // The pause also follows an empty round, so a new frame may wait up to one interval. Of
        // three queued frames, the third leaves at least two intervals after the first.
        if (!tcp->signal.Sleep(tcpSendIntervalMs)) return;
    }
}

void ScanningController::ReceiveTcp(Tcp* tcp, Receiver receiver) {
    // TCP does not keep frame borders, so the reader holds an unfinished frame until the rest
    // arrives. Being local, it starts empty for each connection.
    hostactivity::RobotFrameReader reader(MAX_FRAME_LENGTH);
    for (;;) {
        if (tcp->signal.stop.load()) return;
        int r = tcp->_tcp10086Socket.WaitReadable(POLL_MS);
        if (r == 0) continue;
        if (tcp->signal.stop.load()) return;
        auto data = r < 0 ? std::nullopt : tcp->_tcp10086Socket.Receive(65535);
        if (!data) {
            DebugUtil::MyLogError("ReceiveUdp10086Data:{0}", ErrnoText());
            tcp->connected = false;
            return;
        }
        if (data->empty()) {  // closed by the robot
            tcp->connected = false;
            return;
        }
        // The reader keeps a running total, so the difference is what this read added: 3 before
        // and 5 after counts 2.
        const uint64_t droppedBefore = reader.dropped();
        reader.Append(*data);
        while (auto frame = reader.Next()) HandOn(receiver, std::move(*frame));
        CountMalformed(reader.dropped() - droppedBefore);
    }
}

// ---- connection check ----

void ScanningController::RestartConnectionCheck() {
    // The old routine is stopped first so that only one check runs at a time.
    engine::FrameLoop::Main().StopRoutine(_connectionCheck);
    _connectionCheck = StartCoroutine(ConnectionCheck());
}

engine::Routine ScanningController::ConnectionCheck() {
    for (;;) {
        // Uses real time, so the game's time scale does not matter. With a TIMEOUT of 5, a last
        // reply at 100 s would be reported on the first frame past 105 s. The routine then ends,
        // and OnHeartbeat or StartTcp starts a new one.
        if (Now() - _lastHeartbeatTime > TIMEOUT) {
            SetConnected(false);
            co_return;
        }
        co_await engine::NextFrame();
    }
}

}  // namespace connection
