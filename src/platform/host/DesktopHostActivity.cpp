/*
 * Carries out named host calls on a desktop: Call finds the method in a table, and its lambda
 * scans for a robot, sends datagrams, switches the keep-alive or queues a file. Receiving,
 * connecting and file sending run on threads, which answer through Report and ReportData with
 * messages to the callback object. Tick, on the frame loop, sends heartbeats and declares the
 * connection lost when replies stop. Sockets, file queue and settings have separate mutexes;
 * _mutex is the innermost, since Report and settings() take it while others are held. Shutdown
 * ends the threads in a fixed order.
 */
#include "platform/host/DesktopHostActivity.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <filesystem>

#include "platform/engine/store/PlayerPrefs.h"
#include "platform/engine/time/Clock.h"
#include "platform/engine/time/FrameLoop.h"
#include "platform/host/Base64.h"
#include "platform/host/HostLog.h"

namespace hostactivity {

namespace {

// Guards the pointer alone. Shutdown joins threads, so Install and Uninstall move the old object
// out under this lock and shut it down after releasing it.
std::mutex gInstalledMutex;
std::shared_ptr<DesktopHostActivity> gInstalled;

}  // namespace

// to_chars writes the shortest text that reads back as the same number, with a point in every
// locale: 0.25 gives "0.25". The longest double needs 24 characters, so 32 are enough.
std::string ProgressText(double fraction) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, fraction);
    return std::string(buf, r.ptr);
}

// The hook and the file thread hold a bare this, so Shutdown has to remove the one and join the
// other before the members go.
DesktopHostActivity::DesktopHostActivity(HostSettings settings) : _s(std::move(settings)) {
    _robotAddress = _s.robotAddress;
    RegisterMethods();
    _hookId = engine::FrameLoop::Main().AddHook(engine::LoopPhase::PreUpdate, [this] { Tick(); });
    _fileThread = std::thread([this] { FileLoop(); });
}

DesktopHostActivity::~DesktopHostActivity() { Shutdown(); }

std::shared_ptr<DesktopHostActivity> DesktopHostActivity::Install(HostSettings settings) {
    auto a = std::make_shared<DesktopHostActivity>(std::move(settings));
    std::shared_ptr<DesktopHostActivity> old;
    {
        std::lock_guard lock(gInstalledMutex);
        old = std::move(gInstalled);
        gInstalled = a;
    }
    // The previous instance gives up its sockets and threads before the new one is registered to
    // answer calls.
    if (old) old->Shutdown();
    HostActivity::Register(CLASS_NAME, a);
    return a;
}

std::shared_ptr<DesktopHostActivity> DesktopHostActivity::Install() {
    auto a = Install(HostSettings::Load());
    a->FollowSettingsStore(true);
    return a;
}

HostSettings DesktopHostActivity::settings() const {
    std::lock_guard lock(_mutex);
    return _s;
}

// Loads into a copy without holding _mutex, then copies back just the addresses and ports. An app
// type that StartScanning sets in the meantime is therefore not overwritten, and _robotAddress
// stays as it is.
void DesktopHostActivity::ReloadAddresses() {
    if (!_followStore) return;
    HostSettings fresh = settings();
    HostSettings::LoadAddresses(fresh);
    std::lock_guard lock(_mutex);
    _s.localAddress = fresh.localAddress;
    _s.broadcastAddress = fresh.broadcastAddress;
    _s.discoveryPort = fresh.discoveryPort;
    _s.replyPort = fresh.replyPort;
    _s.dataPort = fresh.dataPort;
    _s.screenPort = fresh.screenPort;
    _s.tcpPort = fresh.tcpPort;
    _s.filePort = fresh.filePort;
}

// Moving the pointer out under the lock makes a second call find null and return. The object is
// unregistered before its threads are stopped.
void DesktopHostActivity::Uninstall() {
    std::shared_ptr<DesktopHostActivity> old;
    {
        std::lock_guard lock(gInstalledMutex);
        old = std::move(gInstalled);
    }
    if (!old) return;
    HostActivity::Unregister(CLASS_NAME, old.get());
    old->Shutdown();
}

std::shared_ptr<DesktopHostActivity> DesktopHostActivity::Installed() {
    std::lock_guard lock(gInstalledMutex);
    return gInstalled;
}

void DesktopHostActivity::Shutdown() {
    // Install, Uninstall and the destructor may all come here for one object; the exchange lets
    // the first through and turns the others away.
    if (_stopping.exchange(true)) return;
    if (_hookId) engine::FrameLoop::Main().RemoveHook(_hookId);
    _hookId = 0;
    // The scan goes before the TCP connection: its thread may be inside ConnectTcp, and once it is
    // joined it cannot open a connection after CloseTcp has run.
    StopScan();
    CloseTcp();
    StopUdp(_data);
    StopUdp(_screen);
    {
        // _stopping was set without this lock. Taking it before notifying means FileLoop is either
        // already waiting, and gets the notification, or has yet to test _stopping, and sees it
        // set.
        std::lock_guard lock(_fileMutex);
        if (_sender) _sender->Abort();
        _fileJobs.clear();
    }
    _fileCv.notify_all();
    if (_fileThread.joinable()) _fileThread.join();
}

// shared_from_this needs an object owned by a shared_ptr, as Install creates it. Names other than
// the handler field give null.
std::shared_ptr<HostObject> DesktopHostActivity::GetStaticField(const std::string& name) {
    if (name == HANDLER_FIELD) return shared_from_this();
    return nullptr;
}

// The table is filled in the constructor, before Install registers the object, so the lookup takes
// no lock. An unknown name throws instead of returning an empty value.
HostValue DesktopHostActivity::Call(const std::string& method, const HostArgs& args) {
    auto it = _methods.find(method);
    if (it == _methods.end()) throw HostCallError("no host method " + method);
    return it->second(args);
}

// Text that does not parse leaves the previous address in place. A valid one applies to datagrams
// at once, but an open TCP connection stays with the robot it was made to.
void DesktopHostActivity::SetRobotAddress(const std::string& ip) {
    if (!ParseIPv4(ip)) {
        HostLog::Error("host: not an IPv4 robot address: " + ip);
        return;
    }
    {
        std::lock_guard lock(_mutex);
        _robotAddress = ip;
    }
    // Possibly on a socket thread: the store is read on the frame loop, before the next frame's
    // sends.
    _reloadPending = true;
}

// Returns a copy, because a reference would be read after the lock is released while another
// thread may be changing the string.
std::string DesktopHostActivity::RobotAddress() const {
    std::lock_guard lock(_mutex);
    return _robotAddress;
}

std::string DesktopHostActivity::CallbackObjectName() const {
    std::lock_guard lock(_mutex);
    return _objectName;
}

// Gives 0 until the first SendDatagram on the data channel has opened the socket, and again after
// StopUdp.
uint16_t DesktopHostActivity::DataLocalPort() const {
    std::lock_guard lock(_udpMutex);
    return _data.socket ? _data.socket->LocalPort() : 0;
}

size_t DesktopHostActivity::PendingTransfers() const {
    std::lock_guard lock(_fileMutex);
    // The job under way has left the queue, so it is added here. FileLoop pops it and sets
    // _fileBusy under one lock, so a count never misses it: two waiting and one being sent give 3.
    return _fileJobs.size() + (_fileBusy ? 1 : 0);
}

bool DesktopHostActivity::IsSending() const {
    std::lock_guard lock(_fileMutex);
    return _fileBusy;
}

// Must not be called with _mutex held, since CallbackObjectName takes it. The name is looked up
// for each message, so a later InitScanLib call redirects the messages that follow.
void DesktopHostActivity::Report(const std::string& method, const std::string& arg) {
    if (_stopping) return;
    HostMessages::Send(CallbackObjectName(), method, arg);
}

// A message argument is text, so the bytes travel as Base64.
void DesktopHostActivity::ReportData(const std::string& method, const std::vector<uint8_t>& bytes) {
    if (_stopping) return;
    HostMessages::SendData(CallbackObjectName(), method, Base64::Encode(bytes));
}

void DesktopHostActivity::CountDropped(uint64_t n, const char* what) {
    // Logs when the counter hands back a nonzero number, and prints that number instead of n.
    if (uint64_t d = _malformed.Count(n)) HostLog::Warning("host: " + std::to_string(d) + " " + what + " dropped");
}

// 0 is the "any interface" address; an empty setting and one that does not parse both end up
// there.
uint32_t DesktopHostActivity::BindAddress() const {
    std::string local = settings().localAddress;
    if (local.empty()) return 0;
    return ParseIPv4(local).value_or(0);
}

std::optional<Endpoint> DesktopHostActivity::RobotEndpoint(int port) const {
    auto a = ParseIPv4(RobotAddress());
    // The range is checked before the cast, which would turn 65537 into port 1.
    if (!a || port <= 0 || port > 65535) return std::nullopt;
    return Endpoint{*a, uint16_t(port)};
}

// Numbers run separately for each pair of bytes, from 1 to 254 and then back to 1, so 0 and 255 do
// not occur. The scan thread and the frame loop both build frames, hence the lock.
uint8_t DesktopHostActivity::NextSequence(uint8_t first, uint8_t second) {
    std::lock_guard lock(_mutex);
    uint8_t& last = _sequence[{first, second}];
    last = last == 254 ? 1 : uint8_t(last + 1);
    return last;
}

// Takes a new sequence number on each call, so a frame that is to be repeated unchanged must be
// built once and kept, as ScanLoop does.
std::vector<uint8_t> DesktopHostActivity::Frame(uint8_t first, uint8_t second, const std::vector<uint8_t>& body) {
    auto machine = uint8_t(engine::PlayerPrefs::GetInt("selectMachineType", 0));
    return BuildRobotFrame(machine, first, second, NextSequence(first, second), body);
}

// ---- methods ----

HostValue DesktopHostActivity::Unavailable(const std::string& method, HostValue fallback) {
    HostLog::Warning(method + ": not available on the desktop");
    return fallback;
}

// The lambdas capture a bare this, which holds because the table is a member of the same object.
// Methods without an answer return an empty HostValue.
void DesktopHostActivity::RegisterMethods() {
    auto& m = _methods;
    auto none = [](const char*) {};
    (void)none;
    m["Holm2Platform_InitScanLib"] = [this](const HostArgs& a) {
        std::string name = ArgText("Holm2Platform_InitScanLib", a, 0);
        std::lock_guard lock(_mutex);
        _objectName = name;
        return HostValue{};
    };
    m["Holm2Platform_SendData"] = [this](const HostArgs& a) {
        SendDatagram(_data, settings().dataPort, ArgBytes("Holm2Platform_SendData", a, 0), "Holm2Platform_SendData",
                     "Platform2Holm_OnReveiveDataSuccessIn9999");
        return HostValue{};
    };
    m["Holm2Platform_SendData8686"] = [this](const HostArgs& a) {
        SendDatagram(_screen, settings().screenPort, ArgBytes("Holm2Platform_SendData8686", a, 0), "Holm2Platform_SendData8686",
                     "Platform2Holm_OnReceiveScreenDataSuccess8686");
        return HostValue{};
    };
    m["Holm2Platform_StartScanning"] = [this](const HostArgs& a) {
        const std::string& t = ArgText("Holm2Platform_StartScanning", a, 0);
        // from_chars leaves the 0 in place when the text does not start with a number: "abc" gives
        // 0, while "12x" gives 12.
        int appType = 0;
        std::from_chars(t.data(), t.data() + t.size(), appType);
        StartScanning(appType);
        return HostValue{};
    };
    m["Holm2Platform_DisConnect"] = [this](const HostArgs&) {
        // The scan is stopped first, because its thread could otherwise finish connecting just
        // after Disconnect has closed the connection.
        StopScan();
        Disconnect(true);
        return HostValue{};
    };
    m["Holm2Platform_CloseAllSocket"] = [this](const HostArgs&) {
        StopScan();
        Disconnect(true);
        StopUdp(_data);
        StopUdp(_screen);
        return HostValue{};
    };
    m["Holm2Platform_OpenHeartBeat"] = [this](const HostArgs&) {
        OpenHeartBeat();
        return HostValue{};
    };
    m["Holm2Platform_CloseHeartBeat"] = [this](const HostArgs&) {
        // Stops the heartbeats and their time-out in Tick; the TCP connection stays open and its
        // frames are still passed on.
        _keepAlive = false;
        HostLog::Info("host: keep-alive off");
        return HostValue{};
    };
    m["Holm2Platform_SendFileToRobot"] = [this](const HostArgs& a) {
        const std::string& path = ArgText("Holm2Platform_SendFileToRobot", a, 0);
        // The two numbers are taken together or not at all: with fewer than three arguments both
        // become -1.
        if (a.size() >= 3)
            QueueFile(path, ArgInt("Holm2Platform_SendFileToRobot", a, 1), ArgInt("Holm2Platform_SendFileToRobot", a, 2));
        else
            QueueFile(path, -1, -1);
        return HostValue{};
    };
    for (const char* name : {"Holm2Platform_SendCeridaData", "Holm2Platform_SendCereboData"}) {
        std::string method = name;
        m[method] = [this, method](const HostArgs& a) {
            // These calls put the app type first, the file form second and the path last, whereas
            // QueueFile wants path, file form, app type.
            int appType = ArgInt(method, a, 0);
            int fileForm = ArgInt(method, a, 1);
            QueueFile(ArgText(method, a, 2), fileForm, appType);
            return HostValue{};
        };
    }
    m["Holm2Platform_PauseSendFileToRobot"] = [this](const HostArgs&) {
        PauseFiles();
        return HostValue{};
    };
    m["Holm2Platform_GetSTM32Version"] = [this](const HostArgs&) -> HostValue {
        std::lock_guard lock(_mutex);
        // Empty until a first heartbeat reply has arrived. Disconnect does not clear the last
        // reply, so the answer outlives the connection.
        if (!_lastHeartbeat) return HostValue{};
        return DottedText(_lastHeartbeat->stm32.data());
    };
    m["Holm2Platform_GetCeridaLanguage"] = [this](const HostArgs&) -> HostValue {
        std::lock_guard lock(_mutex);
        // Replies come in two kinds, and the language exists in one of them; without a reply of
        // that kind the answer is 0.
        return _lastHeartbeat && _lastHeartbeat->cerida ? _lastHeartbeat->languageType : 0;
    };
    m["Holm2Platform_GetBrainVersion"] = [this](const HostArgs&) -> HostValue {
        std::lock_guard lock(_mutex);
        // The counterpart of the language query: -1 when no reply has come or the last one was of
        // the cerida kind.
        return _lastHeartbeat && !_lastHeartbeat->cerida ? _lastHeartbeat->robotVersion : -1;
    };
    m["Holm2Platform_SetRobotType"] = [this](const HostArgs& a) {
        const std::string& t = ArgText("Holm2Platform_SetRobotType", a, 0);
        int v = 0;
        std::from_chars(t.data(), t.data() + t.size(), v);
        std::lock_guard lock(_mutex);
        _robotType = v;
        return HostValue{};
    };
    m["Holm2Platform_GetPackVersionNum"] = [](const HostArgs&) { return HostValue{std::string(PACK_VERSION)}; };
    m["Holm2Platform_ScanLibEnterForward"] = [](const HostArgs&) {
        HostLog::Info("host: app in the foreground");
        return HostValue{};
    };
    m["Holm2Platform_ScanLibEnterBackground"] = [](const HostArgs&) {
        HostLog::Info("host: app in the background");
        return HostValue{};
    };
    m["Holm2Platform_QuitApplication"] = [this](const HostArgs&) {
        HostLog::Info("host: quit requested");
        if (onQuit) onQuit();
        return HostValue{};
    };
    m["Holm2Platform_RTSPCamera"] = [this](const HostArgs&) {
        Unavailable("Holm2Platform_RTSPCamera", {});
        Report("Platform2Holm_OnPhotoResult", "0");  // no camera: the photo failed
        return HostValue{};
    };
    // No such facility on a desktop: a log line and the fallback answer.
    for (const char* name :
         {"Holm2Platform_HideSplash", "Holm2Platform_SetOpsFlag", "Holm2Platform_CopybinToSdcade",
          "Holm2Platform_GoToSUserCenter", "Holm2Platform_GotoLoginActivity", "Holm2Platform_OpenRTSP",
          "Holm2Platform_CloseRTSP", "Holm2Platform_SwitchAppType", "Holm2Platform_CheckStmVersion",
          "Holm2Platform_GotoSetNetwork"}) {
        std::string method = name;
        m[method] = [this, method](const HostArgs&) { return Unavailable(method, {}); };
    }
    // These are questions with a yes or no answer, so the fallback is false instead of an empty
    // value.
    for (const char* name : {"Holm2Platform_IsUserLogin", "Holm2Platform_UploadRobotInfo",
                             "Holm2Platform_JumpToVirtualApp", "Holm2Platform_JumpToChartApp",
                             "Holm2Platform_JumpToScratchApp"}) {
        std::string method = name;
        m[method] = [this, method](const HostArgs&) { return Unavailable(method, false); };
    }
}

// ---- datagrams ----

void DesktopHostActivity::SendDatagram(Udp& udp, int port, const HostBytes& data, const char* method,
                                       const char* callback) {
    // Checked before the socket is opened, so a call without a usable robot address leaves no
    // socket or thread behind.
    auto to = RobotEndpoint(port);
    if (!to) {
        HostLog::Error(std::string(method) + ": no robot address or port; frame dropped");
        return;
    }
    std::shared_ptr<Socket> sock;
    {
        // Held while the socket and its thread are created, so two first sends cannot open two
        // sockets. The send itself happens after the release, on a shared reference that keeps the
        // socket alive if StopUdp runs meanwhile.
        std::lock_guard lock(_udpMutex);
        if (!udp.socket && !_stopping) {
            std::string err;
            // Local port 0 lets the system choose. The receiving thread listens on the same
            // socket, because answers come back to the port the frame was sent from.
            auto s = Socket::BindUdp(BindAddress(), 0, false, &err);
            if (!s) {
                HostLog::Error(std::string(method) + ": " + err);
                return;
            }
            udp.socket = std::make_shared<Socket>(std::move(*s));
            // A new flag for each socket: StopUdp sets the old one for good, and opening another
            // socket cannot clear it under a thread that is still ending.
            udp.closing = std::make_shared<std::atomic<bool>>(false);
            auto held = udp.socket;
            auto closing = udp.closing;
            std::string cb = callback;
            bool frames = &udp == &_data;
            // A shut-down socket reads as endless empty datagrams: the flag ends the loop.
            udp.thread = std::thread([this, held, closing, cb, frames] {
                while (!_stopping && !*closing) {
                    // The wait is bounded so that _stopping and the closing flag are looked at
                    // about five times a second even when nothing arrives.
                    int r = held->WaitReadable(200);
                    if (r < 0) break;
                    if (r == 0) continue;
                    Endpoint from;
                    auto got = held->ReceiveFrom(&from);
                    if (!got) break;
                    if (got->empty()) continue;
                    // Only the robot answers here; of a robot data datagram that begins as a
                    // frame only its whole good frames go on (screen data goes on whole).
                    auto robot = ParseIPv4(RobotAddress());
                    if (!robot || from.address != *robot) {
                        CountDropped(1, "datagrams from other senders");
                        continue;
                    }
                    if (!frames) {
                        ReportData(cb, *got);
                        continue;
                    }
                    // Adds up the rejected pieces of one datagram, so that they are counted in a
                    // single call after the good frames have gone out.
                    uint64_t bad = 0;
                    for (const auto& part : RobotFrameReader::DatagramParts(std::move(*got), RobotFrameReader::DEFAULT_MAX_LENGTH, &bad))
                        ReportData(cb, part);
                    if (bad) CountDropped(bad, "malformed frames");
                }
            });
        }
        sock = udp.socket;
    }
    if (!sock) return;
    std::string err;
    if (!sock->SendTo(*to, data, &err)) HostLog::Error(std::string(method) + ": " + err);
}

// Socket and thread are moved out under the lock and joined without it, so senders are not held up
// by the join. The flag is set before the socket is shut down, so the woken thread finds it. Must
// not run on the receiving thread, which cannot join itself.
void DesktopHostActivity::StopUdp(Udp& udp) {
    std::shared_ptr<Socket> s;
    std::thread t;
    {
        std::lock_guard lock(_udpMutex);
        s = std::move(udp.socket);
        t = std::move(udp.thread);
        if (udp.closing) *udp.closing = true;
        udp.closing.reset();
    }
    if (s) s->Shutdown();
    if (t.joinable()) t.join();
}

// ---- scanning and the robot connection ----

void DesktopHostActivity::StartScanning(int appType) {
    // Joins the previous scan first: assigning to a std::thread that is still joinable ends the
    // program, and the old socket may still hold the reply port.
    StopScan();
    ReloadAddresses();
    {
        std::lock_guard lock(_mutex);
        _s.appType = appType;
    }
    std::string err;
    const int reply = settings().replyPort;
    // A port out of range becomes 0, a port chosen by the system, instead of being cut down by the
    // cast: 70000 would turn into 4464.
    uint16_t port = reply > 0 && reply <= 65535 ? uint16_t(reply) : 0;
    auto s = Socket::BindUdp(BindAddress(), port, true, &err);
    if (!s) {
        HostLog::Error("Holm2Platform_StartScanning: " + err);
        _connected = false;
        Report("Platform2Holm_OnConnectResultCB", "DisConnect");
        return;
    }
    _scanSocket = std::make_shared<Socket>(std::move(*s));
    // Cleared only now that StopScan has joined the old thread, which might otherwise miss its
    // cancellation and go on.
    _scanCancel = false;
    _scanThread = std::thread([this] { ScanLoop(); });
}

void DesktopHostActivity::StopScan() {
    // The flag is set before the socket is shut down, so the wait that the shutdown ends is
    // followed by a check that finds it. The lock keeps this shutdown apart from the Close in
    // ScanLoop.
    _scanCancel = true;
    {
        std::lock_guard lock(_scanMutex);
        if (_scanSocket) _scanSocket->Shutdown();
    }
    if (_scanThread.joinable()) _scanThread.join();
    _scanSocket.reset();
}

void DesktopHostActivity::ScanLoop() {
    auto sock = _scanSocket;
    // One copy for the target, ports and request, so a reload during the scan cannot mix old and
    // new values in them.
    const HostSettings cur = settings();
    auto target = ParseIPv4(cur.broadcastAddress);
    if (!target || cur.discoveryPort <= 0 || cur.discoveryPort > 65535) {
        HostLog::Error("Holm2Platform_StartScanning: bad broadcast address or port");
        Report("Platform2Holm_OnConnectResultCB", "DisConnect");
        return;
    }
    Endpoint to{*target, uint16_t(cur.discoveryPort)};
    // A brain type of 2 gets the request with an empty body; other values get the one that carries
    // this machine's IPv4 address as four bytes, looked up when the setting is empty.
    bool cerida = cur.brainType != 2;
    std::vector<uint8_t> request;
    if (cerida) {
        std::string local = cur.localAddress.empty() ? LocalIPv4() : cur.localAddress;
        auto b = DottedBytes(local);
        request = Frame(robot::UDP_CONNECT, robot::CERIDA_WIFI_REQUEST, {b.begin(), b.end()});
    } else {
        request = Frame(robot::UDP_CONNECT, robot::HOTSPOT_REQUEST, {});
    }

    std::optional<robot::DiscoveryReply> reply;
    bool broken = false;
    // At most 20 sends whatever the setting says, with a wait after each. Three sends with a gap
    // of 500 ms give up after about 1.5 s. The same request is repeated, sequence number included.
    for (int i = 0; i < std::min(_s.scanSends, 20) && !reply && !_scanCancel && !broken; ++i) {
        std::string err;
        if (!sock->SendTo(to, request, &err)) HostLog::Error("Holm2Platform_StartScanning: " + err);
        // The deadline is fixed once per send, so datagrams that are not a discovery reply use up
        // the wait without lengthening it. The steady clock ignores changes of the system time.
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::clamp(_s.scanGapMs, 10, 5000));
        while (!reply && !_scanCancel) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
            if (left.count() <= 0) break;
            int r = sock->WaitReadable(int(left.count()));
            if (r == 0) continue;
            auto got = r > 0 ? sock->ReceiveFrom(nullptr) : std::nullopt;
            // A failed wait or read ends the whole scan, since sending again on that socket would
            // not help. StopScan's shutdown can lead here too; the _scanCancel test below tells
            // the two apart.
            if (!got) {
                broken = true;
                break;
            }
            if (auto f = ParseRobotFrame(*got)) reply = robot::ParseDiscoveryReply(*f);
        }
    }
    {
        std::lock_guard lock(_scanMutex);  // the reply port is free again at once
        sock->Close();
    }
    // A cancelled scan reports nothing: whoever cancelled it goes on to disconnect, shut down or
    // start anew, and a late "DisConnect" would be taken for the outcome of that.
    if (_scanCancel) return;
    if (!reply) {
        HostLog::Warning(broken ? "Holm2Platform_StartScanning: the reply socket failed"
                                : "Holm2Platform_StartScanning: no robot answered");
        _connected = false;
        Report("Platform2Holm_OnConnectResultCB", "DisConnect");
        return;
    }
    // A robot that answers but refuses a connection counts as a failed scan, and its address does
    // not replace the stored one.
    if (!reply->connectable) {
        HostLog::Error("请勿重复连接机器人！");
        _connected = false;
        Report("Platform2Holm_OnConnectResultCB", "DisConnect");
        return;
    }
    std::string ip = IPv4Text(reply->address);
    {
        std::lock_guard lock(_mutex);
        _robotAddress = ip;
    }
    // Sent before connecting, so the app can receive an address and then still a "DisConnect".
    Report("Platform2Holm_OnGetIp", ip);
    if (!ConnectTcp(ip)) {
        _connected = false;
        Report("Platform2Holm_OnConnectResultCB", "DisConnect");
        return;
    }
    // Set before _keepAlive: once that is on, Tick sends a heartbeat, and a quick reply could
    // clear _awaitingFirst before it was set. "Connect" is not reported here but by TcpLoop at the
    // first heartbeat reply.
    _awaitingFirst = true;
    _keepAlive = true;
}

// Blocks until connected or timed out, so it is run on the scan thread. The old connection is
// closed first, and stays closed if the new attempt fails.
bool DesktopHostActivity::ConnectTcp(const std::string& ip) {
    CloseTcp();
    auto addr = ParseIPv4(ip);
    const int tcpPort = settings().tcpPort;
    if (!addr || tcpPort <= 0 || tcpPort > 65535) return false;
    std::string err;
    auto s = Socket::ConnectTcp({*addr, uint16_t(tcpPort)}, _s.connectTimeoutMs, &err);
    if (!s) {
        HostLog::Error("host: robot connection failed: " + err);
        return false;
    }
    auto sock = std::make_shared<Socket>(std::move(*s));
    std::lock_guard lock(_tcpMutex);
    // Shutdown sets _stopping before it calls CloseTcp, so a connection that became ready too late
    // for CloseTcp is dropped here, before a thread exists for it.
    if (_stopping) return false;
    _tcp = sock;
    // Tells Tick to start its time-out afresh; otherwise it would measure from the last reply on
    // the previous connection and could give up at once.
    ++_tcpEpoch;
    _tcpThread = std::thread([this, sock] { TcpLoop(sock); });
    return true;
}

// The join must happen outside _tcpMutex, because TcpLoop takes that mutex as it ends. It also
// collects a thread that ended by itself when the robot closed. Must not run on the TCP thread.
void DesktopHostActivity::CloseTcp() {
    std::shared_ptr<Socket> s;
    std::thread t;
    {
        std::lock_guard lock(_tcpMutex);
        s = std::move(_tcp);
        t = std::move(_tcpThread);
    }
    if (s) s->Shutdown();
    if (t.joinable()) t.join();
}

void DesktopHostActivity::TcpLoop(std::shared_ptr<Socket> sock) {
    // Made anew for each connection, so half a frame from a broken one cannot run into the next
    // stream.
    RobotFrameSplitter splitter;
    while (!_stopping) {
        int r = sock->WaitReadable(200);
        if (r < 0) break;
        if (r == 0) continue;
        auto got = sock->Receive();
        // On a stream, readable but empty means that the other side has closed.
        if (!got || got->empty()) break;
        // dropped() is a running total, so the difference is what this piece of the stream added.
        uint64_t droppedBefore = splitter.dropped();
        auto frames = splitter.Push(got->data(), got->size());
        if (splitter.dropped() > droppedBefore) CountDropped(splitter.dropped() - droppedBefore, "malformed stream pieces");
        for (auto& bytes : frames) {
            auto f = ParseRobotFrame(bytes);
            if (!f) continue;
            if (auto hb = robot::ParseHeartbeatReply(*f)) {
                {
                    std::lock_guard lock(_mutex);
                    _lastHeartbeat = *hb;
                }
                // Read by Tick to renew the time-out. Other frames are passed on but do not count
                // as a sign of life.
                ++_replies;
                _awaitingFirst = false;
                // The exchange makes this one report per connection, however many heartbeat
                // replies follow.
                if (!_connected.exchange(true)) Report("Platform2Holm_OnConnectResultCB", "Connect");
            }
            ReportData("Platform2Holm_OnReveiveDataSuccessIn9999", bytes);
        }
    }
    {
        // A closed connection is no connection: OpenHeartBeat connects again instead of keeping
        // a dead socket alive. The thread itself is joined by the next CloseTcp.
        std::lock_guard lock(_tcpMutex);
        // Not equal when CloseTcp has already taken the socket out. The loss is not reported here:
        // with the keep-alive on, Tick reports it once the replies have been missing for the whole
        // time-out.
        if (_tcp == sock) _tcp.reset();
    }
    HostLog::Info("host: robot connection closed");
}

void DesktopHostActivity::OpenHeartBeat() {
    ReloadAddresses();
    bool open;
    {
        std::lock_guard lock(_tcpMutex);
        // TcpLoop clears _tcp when the connection ends, so a pointer that is still set stands for
        // an open connection.
        open = static_cast<bool>(_tcp);
    }
    if (open) {
        _keepAlive = true;
        HostLog::Info("host: keep-alive on");
        return;
    }
    std::string ip = RobotAddress();
    if (ip.empty()) {
        HostLog::Warning("Holm2Platform_OpenHeartBeat: no robot address");
        return;
    }
    // Connecting may take a while: off the frame loop, in the scan's thread slot.
    StopScan();
    // StopScan has just set the flag; left set, it would keep a failed connection from being
    // reported below.
    _scanCancel = false;
    _scanThread = std::thread([this, ip] {
        if (ConnectTcp(ip)) {
            _awaitingFirst = true;
            _keepAlive = true;
            HostLog::Info("host: keep-alive on");
        } else if (!_scanCancel) {
            _connected = false;
            Report("Platform2Holm_OnConnectResultCB", "DisConnect");
        }
    });
}

// The keep-alive goes off first, so Tick neither sends on the closing socket nor times out. The
// exchange leaves a single "DisConnect" when Tick has already reported one, and none when there
// was no connection.
void DesktopHostActivity::Disconnect(bool report) {
    _keepAlive = false;
    _awaitingFirst = false;
    CloseTcp();
    if (_connected.exchange(false) && report) Report("Platform2Holm_OnConnectResultCB", "DisConnect");
}

// Frame-loop thread, once per frame: the keep-alive's pacing and time-out on real time.
void DesktopHostActivity::Tick() {
    // The exchange clears the request before loading, so an address set during the reload asks for
    // another one next frame.
    if (_reloadPending.exchange(false)) ReloadAddresses();
    double now = engine::Time::realtimeSinceStartup();
    int epoch = _tcpEpoch;
    if (epoch != _seenEpoch) {  // a new connection: the time-out counts from now
        _seenEpoch = epoch;
        _lastReply = now;
        _sentOnce = false;
    }
    // The TCP thread just counts replies; their time is taken here, so _lastReply stays with the
    // frame loop and follows the same clock as the time-out.
    int replies = _replies;
    if (replies != _seenReplies) {
        _seenReplies = replies;
        _lastReply = now;
    }
    if (!_keepAlive) return;
    // The tolerance lets a frame that falls a rounding error short of the interval still send,
    // instead of slipping to the next frame. _sentOnce makes the first heartbeat go out at once.
    if (!_sentOnce || now - _lastSent >= _s.heartbeatInterval - engine::TIME_EPSILON) {
        SendHeartbeat();
        _lastSent = now;
        _sentOnce = true;
    }
    if (now - _lastReply > _s.heartbeatTimeout) {
        HostLog::Warning("host: no heartbeat reply for " + ProgressText(_s.heartbeatTimeout) + " s");
        bool waited = _awaitingFirst.exchange(false);
        _keepAlive = false;
        // The exchange stands first on purpose: after "waited ||" it could be skipped, leaving
        // _connected set. "waited" covers a connection that opened but never answered, so the app
        // still gets a result.
        if (_connected.exchange(false) || waited) Report("Platform2Holm_OnConnectResultCB", "DisConnect");
    }
}

void DesktopHostActivity::SendHeartbeat() {
    std::shared_ptr<Socket> sock;
    {
        std::lock_guard lock(_tcpMutex);
        sock = _tcp;
    }
    if (!sock) return;
    uint8_t appType = uint8_t(_s.appType);
    std::vector<uint8_t> frame;
    // The same choice as in ScanLoop: brain type 2 has its own heartbeat form, and the other form
    // adds the low byte of the robot's address and a counter.
    if (_s.brainType == 2) {
        frame = Frame(robot::UDP_CONNECT, robot::HEARTBEAT_REQUEST, robot::CereboHeartbeatBody(appType, _s.appVersion));
    } else {
        auto ip = ParseIPv4(RobotAddress()).value_or(0);
        ++_heartbeatIndex;
        frame = Frame(robot::UDP_CONNECT, robot::CERIDA_HEARTBEAT_REQUEST,
                      robot::CeridaHeartbeatBody(appType, _s.appVersion, uint8_t(ip & 0xFF), _heartbeatIndex));
    }
    std::string err;
    // A failed send is just logged; the missing replies make Tick end the connection.
    if (!sock->SendAll(frame.data(), frame.size(), 50, &err)) HostLog::Error("host: heartbeat: " + err);
}

// ---- file transfers ----

std::string DesktopHostActivity::RemoteName(const std::string& path) const {
    namespace fs = std::filesystem;
    // Keeps the path below the root: with root "/data/robot", "/data/robot/a/b.bin" becomes
    // "a/b.bin", and a file elsewhere is sent under its bare name.
    if (!_s.fileNameRoot.empty()) {
        std::string root = _s.fileNameRoot;
        // The closing slash keeps "/data/robot2/b.bin" from matching the root "/data/robot".
        if (root.back() != '/') root += '/';
        if (path.size() > root.size() && path.compare(0, root.size(), root) == 0) return path.substr(root.size());
    }
    return fs::path(path).filename().string();
}

void DesktopHostActivity::QueueFile(const std::string& path, int fileType, int appType) {
    SendJob job{path, RemoteName(path), fileType, appType};
    {
        std::lock_guard lock(_fileMutex);
        // Tested under the lock: a job that gets in before Shutdown takes the lock is cleared
        // there, and a later one is refused here.
        if (_stopping) return;
        _fileJobs.push_back(std::move(job));
    }
    _fileCv.notify_all();
}

void DesktopHostActivity::PauseFiles() {
    // Held to the end, so FileLoop cannot take a job that has just been reported as paused. It
    // also keeps _sender valid, since FileLoop resets the pointer under this lock before the
    // sender is destroyed.
    std::lock_guard lock(_fileMutex);
    // Queued files are reported first: the one under way reports when its sender has stopped.
    for (auto& j : _fileJobs)
        Report("Platform2Holm_OnDownLoadFileResult", j.localPath + ";" + std::to_string(int(TransferResult::Paused)));
    // Paused jobs are discarded; to go on, the app has to queue the files again.
    _fileJobs.clear();
    if (_sender) _sender->Pause();
}

void DesktopHostActivity::FileLoop() {
    for (;;) {
        SendJob job;
        // A new sender for each job, so a pause or abort of one file does not carry over to the
        // next.
        FileTransferSender sender;
        {
            std::unique_lock lock(_fileMutex);
            _fileCv.wait(lock, [&] { return _stopping || !_fileJobs.empty(); });
            // Comes before the queue, so stopping wins over jobs that are still waiting.
            if (_stopping) return;
            job = std::move(_fileJobs.front());
            _fileJobs.pop_front();
            _sender = &sender;
            _fileBusy = true;
        }
        HostLog::Info("host: sending " + job.localPath + " as " + job.remoteName);
        TransferResult result;
        std::string why;
        // Looked up when the job's turn comes, so a robot found after the file was queued is the
        // one that receives it.
        auto to = RobotEndpoint(settings().filePort);
        std::error_code ec;  // a path that cannot be looked up at all is missing too, never a throw here
        if (!std::filesystem::is_regular_file(job.localPath, ec)) {
            result = TransferResult::FileMissing;
            why = "no such file";
        } else if (!to) {
            result = TransferResult::Disconnected;
            why = "no robot address";
        } else {
            SenderOptions opt;
            opt.robot = *to;
            opt.ioTimeoutMs = _s.fileTimeoutMs;
            opt.chunkSize = _s.fileChunkSize;
            // Below zero means nothing reported yet, so the first value goes out whatever it is.
            double last = -1;
            result = sender.Send(job, opt, [&](double p) {
                // After 0.50, a value of 0.505 is skipped and 0.512 goes out; 1.0 passes even when
                // it follows closely.
                if (p < 1.0 && last >= 0 && p - last < 0.01) return;  // at most about 100 reports a file
                last = p;
                Report("Platform2Holm_OnDownloadFileProgress", job.localPath + ";" + ProgressText(p));
            }, &why);
        }
        {
            // Reset before the result is reported, so an app that reacts to the result by asking
            // IsSending does not find this file still busy.
            std::lock_guard lock(_fileMutex);
            _sender = nullptr;
            _fileBusy = false;
        }
        // An aborted transfer during shutdown ends without a log line or a result message.
        if (_stopping) return;
        if (result == TransferResult::Success)
            HostLog::Info("host: sent " + job.localPath);
        else
            HostLog::Error("host: sending " + job.localPath + " failed (" + std::to_string(int(result)) + ", " +
                           TransferResultName(result) + "): " + why);
        // Local path, a semicolon and the result number: the same form PauseFiles uses for files
        // that were still waiting.
        Report("Platform2Holm_OnDownLoadFileResult", job.localPath + ";" + std::to_string(int(result)));
    }
}

}  // namespace hostactivity
