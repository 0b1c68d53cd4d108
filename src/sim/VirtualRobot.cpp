/*
 * Plays a robot on the network: it answers discovery datagrams, heartbeats, flash queries and live
 * commands, takes in files and runs uploaded programs in a simulator. Start loads the saved state,
 * binds the ports and starts the threads; Stop takes them down in the opposite spirit, waking and
 * joining before closing. Datagrams on the data port and frames on TCP connections both go through
 * Handle, while discovery has its own loop and file uploads arrive through ReceiveFile. The stored
 * state, the live robot, the sequence numbers and the request log share _stateMutex, and the
 * program thread and its summary are guarded by _programMutex. Replies are sent only after the
 * state lock has been released, because Frame takes it again.
 */
#include "sim/VirtualRobot.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <sstream>

#include "protocol/CommandRequest.h"
#include "protocol/ConnectionRequests.h"
#include "protocol/ConnectionResponses.h"
#include "protocol/FlashMessages.h"
#include "protocol/MessagePairs.h"
#include "protocol/MessageTypes.h"
#include "protocol/RunControlMessages.h"
#include "platform/host/RobotFrames.h"
#include "shell/NumberText.h"
#include "sim/DownloadFile.h"
#include "sim/LiveCommands.h"
#include "sim/ProgramExecutor.h"
#include "sim/SimWorld.h"

namespace sim {

namespace {

using protocol::FirstMessageType;
using protocol::MessageTypeOfFileTransfer;
using protocol::MessageTypeOfSTM32Common;
using protocol::MessageTypeOfUDPConnect;
using protocol::ReceiveFirstMessageType;
using protocol::ReceiveMessageTypeOfSTM32;
using protocol::ReceiveMessageTypeOfUDPConnect;

// Being constexpr, the results can serve as case labels in the switches of Handle.
constexpr uint8_t U8(auto e) { return static_cast<uint8_t>(e); }

constexpr uint8_t kUdp = U8(FirstMessageType::UDPConnect);
constexpr uint8_t kFile = U8(FirstMessageType::FileTransfer);
constexpr uint8_t kStm = U8(FirstMessageType::STM32Common);
constexpr uint8_t kRecvUdp = U8(ReceiveFirstMessageType::UDPConnect);
constexpr uint8_t kRecvStm = U8(ReceiveFirstMessageType::STM32Response);

bool IsFirmwareFileType(int t) { return (t >= 3 && t <= 12 && t != 4) || t == 15 || t == 18 || t == 19; }
bool IsFirmwareAppType(int a) { return a == 10 || (a >= 14 && a <= 21); }

// "version:4.8.2.0" near the start of a firmware image (the key of the package's version file).
std::optional<std::array<uint8_t, 4>> FirmwareVersionIn(const std::vector<uint8_t>& data) {
    // Only the first 512 bytes are searched, or the whole image when it is shorter. Binary bytes
    // do no harm here, since std::string can hold zeros.
    std::string head(data.begin(), data.begin() + long(std::min<size_t>(data.size(), 512)));
    auto at = head.find("version:");
    if (at == std::string::npos) return std::nullopt;
    size_t s = at + 8, e = s;
    while (e < head.size() && (std::isdigit(static_cast<unsigned char>(head[e])) || head[e] == '.')) ++e;
    return ParseDottedVersion(head.substr(s, e - s));
}

}  // namespace

std::optional<std::array<uint8_t, 4>> ParseDottedVersion(const std::string& text) {
    std::array<uint8_t, 4> v{};
    std::stringstream ss(text);
    std::string part;
    size_t n = 0;
    while (std::getline(ss, part, '.')) {
        // The count is tested before the write below, so a fifth part cannot run past the array.
        if (n >= 4 || part.empty() || part.size() > 3) return std::nullopt;
        for (char c : part)
            if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
        const auto x = shell::NumberText::ReadInteger<uint8_t>(part);
        if (!x) return std::nullopt;
        v[n++] = *x;
    }
    // getline yields no empty part after a final dot, so "4.8.2.0." would pass with n = 4 but for
    // the second test. Empty text leaves n at 0 and returns before back() is called, which an
    // empty string does not allow.
    if (n != 4 || text.back() == '.') return std::nullopt;
    return v;
}

std::string DottedText(const std::array<uint8_t, 4>& v) { return hostactivity::DottedText(v.data()); }

// These four settings are copied out of _cfg; the loops and handlers read the members, so changing
// _cfg later has no effect on them.
VirtualRobot::VirtualRobot(RobotConfig config) : _cfg(std::move(config)) {
    _refuse = _cfg.refuse;
    _silent = _cfg.silent;
    _replyDelay = _cfg.replyDelaySeconds;
    _replyPort = _cfg.replyPort;
}

// A std::thread that is still joinable when destroyed ends the process, so the threads must be
// joined first.
VirtualRobot::~VirtualRobot() { Stop(); }

// True for the all-zero address, the all-ones address and the multicast block, whose top four bits
// are 1110: 0xE0000001 >> 28 is 0xE.
bool IsBroadcastLike(uint32_t address) { return address == 0 || address == 0xFFFFFFFFu || (address >> 28) == 0xE; }

bool VirtualRobot::SendDatagram(hostactivity::Socket& s, const hostactivity::Endpoint& to,
                                const std::vector<uint8_t>& frame) {
    if (IsBroadcastLike(to.address)) return false;  // the robot answers one peer, never everyone
    return s.SendTo(to, frame);
}

// Does not lock: each caller holds _stateMutex. The request handlers pass nullptr and ignore the
// result, so after a failed save the new values still hold in memory.
bool VirtualRobot::SaveState(std::string* error) { return _state.Save(_cfg.stateDir, error); }

// Does nothing and answers true when already running. The threads start last, once everything that
// can fail has succeeded.
bool VirtualRobot::Start(std::string* error) {
    if (_running) return true;
    // Closes whatever was opened so far, so a failed Start leaves no port bound and can be tried
    // again.
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        _discovery.Close();
        _data.Close();
        _listener.Close();
        _files.reset();
        return false;
    };
    auto addr = hostactivity::ParseIPv4(_cfg.host);
    if (!addr) return fail("--host \"" + _cfg.host + "\" is not an IPv4 address");
    if (IsBroadcastLike(*addr)) return fail("--host " + _cfg.host + " is a broadcast or multicast address");
    _address = *addr;
    // The derived id depends only on machine type and name, so it stays the same from run to run.
    // Machine type 8 gives "VR08" plus the eight hex digits of the name's checksum: 12 characters
    // and the terminator, which fit the buffer.
    if (_cfg.uniqueID.empty()) {
        uint32_t h = Crc32(reinterpret_cast<const uint8_t*>(_cfg.name.data()), _cfg.name.size());
        char buf[16];
        std::snprintf(buf, sizeof buf, "VR%02X%08X", unsigned(_cfg.machineType & 0xFF), h);
        _cfg.uniqueID = buf;
    }

    std::string why;
    {
        std::lock_guard lk(_stateMutex);
        // Defaults go in before Load, so that what was saved can replace them.
        _state = RobotState{};
        _state.languageType = _cfg.languageType;
        if (!_state.Load(_cfg.stateDir, &why)) return fail(why);
        bool fromState = _state.firmwareVersion != std::array<uint8_t, 4>{};
        if (_cfg.firmwareVersion != std::array<uint8_t, 4>{}) {
            _state.firmwareVersion = _cfg.firmwareVersion;
        } else if (!fromState) {
            _state.firmwareVersion = {4, uint8_t(_cfg.machineType), 0, 0};
        }
        if (!SaveState(&why)) return fail(why);
    }

    auto d = hostactivity::Socket::BindUdp(_address, _cfg.discoveryPort, false, &why);
    if (!d) return fail("discovery: " + why);
    _discovery = std::move(*d);
    auto u = hostactivity::Socket::BindUdp(_address, _cfg.dataPort, false, &why);
    if (!u) return fail("data port: " + why);
    _data = std::move(*u);
    auto l = hostactivity::Socket::ListenTcp(_address, _cfg.tcpPort, &why);
    if (!l) return fail("connection: " + why);
    _listener = std::move(*l);
    // Read back after binding, because a requested port of 0 lets the system choose the real one.
    _ports.discovery = _discovery.LocalPort();
    _ports.data = _data.LocalPort();
    _ports.tcp = _listener.LocalPort();
    hostactivity::ReceiverConfig rc;
    rc.host = _cfg.host;
    rc.port = _cfg.filePort;
    // The whole flash is the limit for a single file; ReceiveFile then checks the room that is
    // really left.
    rc.maxFileSize = _cfg.flashCapacity;
    // The callback uses this robot, so the receiver has to be stopped before the robot goes away;
    // Stop sees to that.
    _files = std::make_unique<hostactivity::FileTransferReceiver>(
        rc, [this](const hostactivity::ReceivedFile& f, std::string* reason) {
            switch (ReceiveFile(f.name, f.data, f.fileType, f.appType, reason)) {
                case FileAcceptance::Accepted: return hostactivity::FileVerdict::Accepted;
                case FileAcceptance::NoSpace: return hostactivity::FileVerdict::NoSpace;
                case FileAcceptance::Refused: break;
            }
            return hostactivity::FileVerdict::Refused;
        });
    if (!_files->Start(&why)) return fail("file port: " + why);
    _ports.file = _files->port();

    // Run control and live commands use the pairs of the configured pairs file, like the app.
    _pairs.clear();
    _scratchReceivePair.reset();
    // The ScratchReceive pair is what the robot sends back, not a request, so it is kept apart
    // from the pairs that Handle looks up.
    for (const auto& e : protocol::MessagePairs::Load().entries) {
        if (e.className == "ScratchReceive")
            _scratchReceivePair = std::make_pair(e.pair.first, e.pair.second);
        else
            _pairs.emplace(std::make_pair(e.pair.first, e.pair.second), e);
    }
    // Without a world file _liveWorld is left as it is, so a world given earlier through
    // SetLiveWorld stays in use.
    if (!_cfg.worldFile.empty()) {
        auto w = SimWorld::Load(_cfg.worldFile, &why);
        if (!w) return fail(why);
        _liveWorld = std::move(*w);
    }
    _live = SimRobot{};
    _live.PlaceAt(_liveWorld.startX, _liveWorld.startY, _liveWorld.startHeading);
    // Zero point of the clock that live commands use for timed world events.
    _startTime = std::chrono::steady_clock::now();

    // Must be cleared before the threads start, since each loop ends as soon as it sees the flag
    // set.
    _stopping = false;
    _running = true;
    _discoveryThread = std::thread([this] { DiscoveryLoop(); });
    _dataThread = std::thread([this] { DataLoop(); });
    _conns.Start(std::move(_listener), [this](const hostactivity::Socket& s) { ConnectionLoop(s); });
    return true;
}

// Shutdown wakes threads that wait on a socket, and the sockets are closed only after those
// threads are joined, so none of them uses a closed one. The file receiver stops before the
// program does, because an upload could otherwise start a new program after the join.
void VirtualRobot::Stop() {
    if (!_running) return;
    _stopping = true;
    _discovery.Shutdown();
    _data.Shutdown();
    _conns.Stop();
    if (_discoveryThread.joinable()) _discoveryThread.join();
    if (_dataThread.joinable()) _dataThread.join();
    if (_files) _files->Stop();
    _files.reset();
    StopProgram();
    JoinProgram();
    _discovery.Close();
    _data.Close();
    _running = false;
}

std::string VirtualRobot::Describe() const {
    std::ostringstream s;
    s << "botblocks-robot: " << (_cfg.kind == RobotKind::Cerida ? "cerida" : "cerebo") << " robot \"" << _cfg.name
      << "\", machine type " << _cfg.machineType << ", firmware " << DottedText(FirmwareVersion()) << ", on "
      << _cfg.host << ": discovery UDP " << _ports.discovery << " (replies to port " << _replyPort << "), TCP "
      << _ports.tcp << ", data UDP " << _ports.data << ", files TCP " << _ports.file;
    if (_pairs.empty()) s << "; config/message_pairs.json not found: no StopExecution, no live commands";
    if (_cfg.stateDir.empty())
        s << "; state in memory only";
    else
        s << "; state in " << _cfg.stateDir;
    return s.str();
}

// Each (first, second) pair has its own sequence number, running 1 to 254 and then back to 1, so 0
// and 255 are not sent. A new pair starts from 0 in the map and sends 1. Takes _stateMutex, so
// callers must have released it.
std::vector<uint8_t> VirtualRobot::Frame(uint8_t first, uint8_t second, const std::vector<uint8_t>& body) {
    uint8_t seq;
    {
        std::lock_guard lk(_stateMutex);
        uint8_t& last = _sequence[{first, second}];
        last = last >= 254 ? 1 : uint8_t(last + 1);
        seq = last;
    }
    return RobotFrame::Build(uint8_t(_cfg.machineType), first, second, seq, body);
}

// Blocks the calling thread, in 5 ms steps so that Stop is noticed quickly, and for at most 60
// seconds. The negated test also turns away NaN.
void VirtualRobot::Delay() const {
    double d = _replyDelay;
    if (!(d > 0)) return;
    // Bounded, and cut short by Stop.
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(std::min(d, 60.0));
    while (!_stopping && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

// Keeps the latest 1000 requests, dropping the oldest. onRequest runs on the thread that received
// the frame and outside the lock, so it may call Received or the other getters.
void VirtualRobot::Record(const RobotFrame& f) {
    {
        std::lock_guard lk(_stateMutex);
        if (_received.size() >= 1000) _received.erase(_received.begin());
        _received.push_back(f);
    }
    if (onRequest) onRequest(f);
}

// Highest byte first: 0x7F000001, the loopback address used while no address is set, gives 7F 00
// 00 01.
protocol::Bytes VirtualRobot::AddressBytes() const {
    uint32_t a = _address == 0 ? 0x7F000001u : _address;
    return {uint8_t(a >> 24), uint8_t(a >> 16), uint8_t(a >> 8), uint8_t(a)};
}

// Reads the state under the lock in one go, so that the version and language fields belong
// together. The robot's kind decides the message form.
std::vector<uint8_t> VirtualRobot::HeartbeatBody() const {
    std::lock_guard lk(_stateMutex);
    const auto& fw = _state.firmwareVersion;
    if (_cfg.kind == RobotKind::Cerebo) {
        protocol::HeartbeatResponse r;
        r.running = _programRunning;
        r.robotVersion = _cfg.robotVersion;
        r.STM32Version.assign(fw.begin(), fw.end());
        r.protect = false;
        return r.EncodeBody();
    }
    protocol::CeridaHeartbeatResponse r;
    r.STM32Version.assign(fw.begin(), fw.end());
    r.languageType = uint8_t(_state.languageType);
    r.protect = false;
    // The limit works out at 255 * 64 + 63 = 16383, so a stored 20000 is reported as 16383 and a
    // negative version as 0. The stored value is not changed.
    r.audioCNVersion = std::clamp(_state.cnVersion, 0, 255 * 64 + 63);
    r.charge = _cfg.charge;
    r.audioENVersion = std::clamp(_state.enVersion, 0, 255 * 64 + 63);
    return r.EncodeBody();
}

std::vector<uint8_t> VirtualRobot::CeridaWifiBody() const {
    protocol::CeridaWIFIResponse r;
    r.mainMachineType = uint8_t(_cfg.machineType);
    r.expandMachineType = 0;
    r.versionNum = _cfg.robotVersion;
    // A refusing robot still answers discovery, but announces itself as not connectable.
    r.tcpConnectable = !_refuse;
    r.uniqueID = _cfg.uniqueID;
    r.ips = AddressBytes();
    r.name = _cfg.name;
    return r.EncodeBody();
}

// Waits at most 100 ms at a time so that _stopping is seen without traffic. Silence is not tested
// here: a robot set to silent stays discoverable.
void VirtualRobot::DiscoveryLoop() {
    FrameReader reader;
    while (!_stopping) {
        int r = _discovery.WaitReadable(100);
        if (r < 0) break;
        if (r == 0) continue;
        hostactivity::Endpoint from;
        auto dgram = _discovery.ReceiveFrom(&from);
        if (!dgram || _stopping) break;
        // A fresh reader for each datagram keeps an incomplete frame from running into the next
        // sender's data.
        FrameReader one;
        one.Append(*dgram);
        while (auto f = one.Next()) {
            Record(*f);
            if (f->first != kUdp) continue;
            std::vector<uint8_t> reply;
            // Both kinds answer a hotspot request, but each answers only its own WIFI request. For
            // anything else reply stays empty and nothing is sent.
            if (f->second == U8(MessageTypeOfUDPConnect::HotspotRequest) ||
                (f->second == U8(MessageTypeOfUDPConnect::WIFIRequest) && _cfg.kind == RobotKind::Cerebo)) {
                std::vector<uint8_t> body;
                if (f->second == U8(MessageTypeOfUDPConnect::HotspotRequest)) {
                    protocol::HotspotResponse h;
                    h.ips = AddressBytes();
                    h.connectable = !_refuse;
                    body = h.EncodeBody();
                } else {
                    protocol::WIFIResponse w;
                    w.ips = AddressBytes();
                    w.connectable = !_refuse;
                    body = w.EncodeBody();
                }
                uint8_t second = f->second == U8(MessageTypeOfUDPConnect::HotspotRequest)
                                     ? U8(ReceiveMessageTypeOfUDPConnect::HotspotResponse)
                                     : U8(ReceiveMessageTypeOfUDPConnect::WIFIResponse);
                reply = Frame(kRecvUdp, second, body);
            } else if (f->second == U8(MessageTypeOfUDPConnect::CeridaWIFIRequest) && _cfg.kind == RobotKind::Cerida) {
                reply = Frame(kRecvUdp, U8(ReceiveMessageTypeOfUDPConnect::CeridaWIFIResponse), CeridaWifiBody());
            }
            if (reply.empty()) continue;
            Delay();
            // The answer goes to the sender's address but to the configured reply port, not to the
            // port the request came from.
            SendDatagram(_discovery, hostactivity::Endpoint{from.address, _replyPort.load()}, reply);
        }
    }
}

// Unlike discovery, replies go back to the exact address and port of the sender. The result of
// Handle is ignored, so the heartbeat limit does not apply here.
void VirtualRobot::DataLoop() {
    while (!_stopping) {
        int r = _data.WaitReadable(100);
        if (r < 0) break;
        if (r == 0) continue;
        hostactivity::Endpoint from;
        auto dgram = _data.ReceiveFrom(&from);
        if (!dgram || _stopping) break;
        FrameReader one;
        one.Append(*dgram);
        while (auto f = one.Next()) {
            Handle(*f, [&](const std::vector<uint8_t>& frame) { SendDatagram(_data, from, frame); });
        }
    }
}

void VirtualRobot::ConnectionLoop(const hostactivity::Socket& s) {
    // One reader lasts for the whole connection, because TCP may split a frame over several reads
    // or deliver several frames in one.
    FrameReader reader;
    int answered = 0;
    std::mutex sendMutex;
    while (!_stopping) {
        int r = s.WaitReadable(100);
        if (r < 0) break;
        if (r == 0) continue;
        auto data = s.Receive();
        // An empty read means that the peer has closed the connection.
        if (!data || data->empty()) break;
        reader.Append(*data);
        bool drop = false;
        while (auto f = reader.Next()) {
            bool hb = Handle(*f, [&](const std::vector<uint8_t>& frame) {
                std::lock_guard lk(sendMutex);
                s.SendAll(frame.data(), frame.size(), 5000);
            });
            if (hb) {
                ++answered;
                int limit = _dropAfter;
                // Heartbeats are counted per connection. With a limit of 3 the third is still
                // answered, as are frames already read with it, and then the loop ends; 0 means no
                // limit.
                if (limit > 0 && answered >= limit) drop = true;
            }
        }
        if (drop) break;
    }
}

void VirtualRobot::DropConnections() { _conns.ShutdownAll(); }

int VirtualRobot::OpenConnections() const { return _conns.OpenCount(); }

// Answers true only for a heartbeat that the robot replies to, which is what ConnectionLoop
// counts. Each frame is recorded first, even when the robot is silent or does not know it.
bool VirtualRobot::Handle(const RobotFrame& f, const std::function<void(const std::vector<uint8_t>&)>& reply) {
    Record(f);
    auto send = [&](uint8_t first, uint8_t second, const std::vector<uint8_t>& body) {
        if (_silent) return;
        Delay();
        // Tested again because silence or Stop may have come during the delay.
        if (_silent || _stopping) return;
        reply(Frame(first, second, body));
    };
    if (f.first == kUdp) {
        switch (f.second) {
            case U8(MessageTypeOfUDPConnect::ConnectRequest):
            case U8(MessageTypeOfUDPConnect::HeartbeatRequest):
            case U8(MessageTypeOfUDPConnect::CeridaHeartbeatRequest): {
                if (_silent) return false;
                // The robot's kind picks the reply, not which of the three requests came in.
                uint8_t second = _cfg.kind == RobotKind::Cerida ? U8(ReceiveMessageTypeOfUDPConnect::CeridaHeartbeatResponse)
                                                                : U8(ReceiveMessageTypeOfUDPConnect::HeartbeatResponse);
                ++_heartbeats;
                // The body is built before the delay, so it shows the state at the time of the
                // request.
                send(kRecvUdp, second, HeartbeatBody());
                return true;
            }
            // Language type 1 sets the en version, any other the cn version. No reply is sent.
            case U8(MessageTypeOfUDPConnect::SetFSVersion): {
                protocol::SetFSVersion m;
                if (!m.DecodeBody(f.body)) return false;
                std::lock_guard lk(_stateMutex);
                if (m.languageType == 1)
                    _state.enVersion = m.version;
                else
                    _state.cnVersion = m.version;
                _state.languageType = m.languageType;
                SaveState(nullptr);
                return false;
            }
            default:
                return false;
        }
    }
    if (f.first == kStm) {
        switch (f.second) {
            case U8(MessageTypeOfSTM32Common::GetSTM32VersionRequest): {
                auto v = FirmwareVersion();
                protocol::GetSTM32VersionResponse r;
                r.STM32Version.assign(v.begin(), v.end());
                send(kRecvStm, U8(ReceiveMessageTypeOfSTM32::GetSTM32VersionResponse), r.EncodeBody());
                return false;
            }
            // Both requests report the free space; formatting first clears the files and both
            // audio versions, so its answer already counts the space gained.
            case U8(MessageTypeOfSTM32Common::QueryFlashSizeRequest):
            case U8(MessageTypeOfSTM32Common::FormatFlashRequest): {
                bool format = f.second == U8(MessageTypeOfSTM32Common::FormatFlashRequest);
                uint64_t used;
                {
                    std::lock_guard lk(_stateMutex);
                    if (format) {
                        _state.ClearFiles(_cfg.stateDir);
                        _state.cnVersion = _state.enVersion = 0;
                        SaveState(nullptr);
                    }
                    used = _state.UsedBytes();
                }
                // used is unsigned, so a plain subtraction would wrap when the files exceed the
                // capacity: 1200 used of 1000 must give 0.
                int freeBytes = int(used >= _cfg.flashCapacity ? 0 : _cfg.flashCapacity - used);
                std::vector<uint8_t> body;
                if (format) {
                    protocol::FormatFlashResponse r;
                    r.paramNum = 1;
                    r.size = freeBytes;
                    body = r.EncodeBody();
                } else {
                    protocol::QueryFlashSizeResponse r;
                    r.paramNum = 1;
                    r.size = freeBytes;
                    body = r.EncodeBody();
                }
                send(kRecvStm,
                     format ? U8(ReceiveMessageTypeOfSTM32::FormatFlashResponse)
                            : U8(ReceiveMessageTypeOfSTM32::QueryFlashSizeResponse),
                     body);
                return false;
            }
            default:
                return false;
        }
    }
    if (f.first == kFile && f.second == U8(MessageTypeOfFileTransfer::QueryFilesExistRequest)) {
        protocol::QueryFilesExistRequest q;
        if (!q.DecodeBody(f.body)) return false;
        protocol::QueryFilesExistResponse r;
        r.fileNum = uint8_t(q.files.size());
        std::vector<bool> exists;
        {
            std::lock_guard lk(_stateMutex);
            for (size_t i = 0; i < q.files.size(); ++i) {
                const StoredFile* sf = _state.Find(q.files[i]);
                // A file counts as present only if name, size and checksum all match, so a changed
                // file is reported as missing. The cast through uint32_t compares a size that was
                // decoded as negative by its unsigned value. Entry i answers file i of the
                // request.
                exists.push_back(sf && int64_t(sf->size) == int64_t(uint32_t(q.sizes[i])) && sf->crc == q.crcs[i]);
            }
        }
        r.exists = exists;
        send(kRecvUdp, U8(ReceiveMessageTypeOfUDPConnect::QueryFilesExistResponse), r.EncodeBody());
        return false;
    }
    // What is left is known only from the pairs file; a pair not listed there is ignored without a
    // reply.
    auto pair = _pairs.find({f.first, f.second});
    if (pair == _pairs.end()) return false;
    const protocol::MessagePairEntry& e = pair->second;
    if (e.className == "StopExecution") {
        protocol::StopExecution m;
        // Only asks the program to stop and does not wait, so the network thread is not held up.
        if (m.DecodeBody(f.body)) StopProgram();
        return false;
    }
    if (!e.type) return false;
    auto msg = e.type->Create();
    auto* cmd = dynamic_cast<protocol::CommandRequest*>(msg.get());
    if (!cmd || !cmd->DecodeBody(f.body)) return false;
    int value;
    {
        std::lock_guard lk(_stateMutex);
        double now = std::chrono::duration<double>(std::chrono::steady_clock::now() - _startTime).count();
        // Runs under the lock because AdvanceLive and the other live methods may touch the robot
        // from another thread. The reply waits until the lock is released.
        value = ApplyLiveCommand(e.className, *cmd, LiveContext{_live, _liveWorld, now});
    }
    // Without a ScratchReceive pair the command still takes effect, but no value goes back. messId
    // is echoed so that the sender can match the reply to its command.
    if (_scratchReceivePair) {
        protocol::ScratchReceive r;
        r.messID = cmd->messId;
        r.value = value;
        send(_scratchReceivePair->first, _scratchReceivePair->second, r.EncodeBody());
    }
    return false;
}

// Sorts the file into firmware, resource, program or plain file, checks it, stores it, and then
// starts it if it is a program. Nothing is stored when the answer is Refused for a bad version or
// NoSpace.
FileAcceptance VirtualRobot::ReceiveFile(const std::string& name, const std::vector<uint8_t>& data, int fileType,
                                         int appType, std::string* why) {
    auto refuse = [&](const std::string& reason) {
        if (why) *why = reason;
        return FileAcceptance::Refused;
    };
    StoredFile meta;
    meta.name = name;
    meta.size = uint32_t(data.size());
    meta.crc = Crc32(data.data(), data.size());
    // File type 17 is a resource whatever appType says.
    bool firmware = fileType != 17 && (IsFirmwareFileType(fileType) || IsFirmwareAppType(appType));
    bool resource = fileType == 17 || fileType == 13 || fileType == 16;
    std::string dummy;
    bool program = !firmware && !resource && DownloadFile::Parse(data, &dummy).has_value();
    // Some machine types get their firmware as a plain program transfer (no firmware file type):
    // an image that names this robot's machine type in its version line is firmware all the same.
    if (!firmware && !resource && !program) {
        auto v = FirmwareVersionIn(data);
        firmware = v && (*v)[1] == uint8_t(_cfg.machineType);
    }
    meta.kind = firmware ? "firmware" : resource ? "resource" : program ? "program" : "file";

    std::optional<std::array<uint8_t, 4>> newVersion;
    if (firmware) {
        newVersion = FirmwareVersionIn(data);
        if (!newVersion) return refuse("firmware file \"" + name + "\" carries no \"version:a.b.c.d\" line");
        if ((*newVersion)[1] != uint8_t(_cfg.machineType))
            return refuse("firmware file \"" + name + "\" is for machine type " + std::to_string((*newVersion)[1]) +
                          ", this robot is machine type " + std::to_string(_cfg.machineType));
    }
    {
        std::lock_guard lk(_stateMutex);
        const StoredFile* old = _state.Find(name);
        // A file of the same name is replaced, so its size does not count. With 1000 bytes of
        // flash, 900 used and 300 of them by the old file, a new one of 350 fits: 600 + 350 = 950.
        // The lock is held until the file is stored, so two uploads cannot claim the same room.
        uint64_t used = _state.UsedBytes() - (old ? old->size : 0);
        if (used + data.size() > _cfg.flashCapacity) {
            if (why) *why = "not enough flash for \"" + name + "\"";
            return FileAcceptance::NoSpace;
        }
        std::string err;
        if (!_state.PutFile(_cfg.stateDir, meta, data, &err)) return refuse(err);
        // Changes only once the image has been stored.
        if (newVersion) _state.firmwareVersion = *newVersion;
        if (resource) {
            // A path with "/en/" raises the en version and one with "/cn/" the cn version; a path
            // with neither, or with both, raises both.
            bool en = name.find("/en/") != std::string::npos, cn = name.find("/cn/") != std::string::npos;
            if (en || !cn) ++_state.enVersion;
            if (cn || !en) ++_state.cnVersion;
        }
        SaveState(nullptr);
    }
    // Called after the lock is released, since RunProgram takes it through LiveWorld. The upload
    // counts as accepted even if the program cannot start.
    if (program) RunProgram(data, nullptr);
    if (why) why->clear();
    return FileAcceptance::Accepted;
}

// With a programHandler set, the parsed program is handed over and nothing runs here. Otherwise it
// replaces the running program; parsing and world loading come first, so a failure there leaves
// the old program running.
bool VirtualRobot::RunProgram(const std::vector<uint8_t>& data, std::string* why) {
    std::string err;
    auto file = DownloadFile::Parse(data, &err);
    if (!file) {
        if (why) *why = err;
        return false;
    }
    if (programHandler) {
        programHandler(std::move(*file));
        if (why) why->clear();
        return true;
    }
    // The program gets its own copy of the world. A configured world file is read again at each
    // start, so edits to it take effect on the next run.
    SimWorld world = LiveWorld();
    if (!_cfg.worldFile.empty()) {
        auto w = SimWorld::Load(_cfg.worldFile, &err);
        if (!w) {
            if (why) *why = err;
            return false;
        }
        world = std::move(*w);
    }
    std::lock_guard run(_runMutex);  // one start at a time: stop, join and start as one step
    StopProgram();
    JoinProgram();
    std::lock_guard lk(_programMutex);
    // Cleared only after the old thread is joined; any earlier, the old program could miss its
    // stop. _programRunning is set before the thread exists, so that a WaitProgramEnd called right
    // after this does not return too soon.
    _programStop = false;
    _programRunning = true;
    auto exec = std::make_shared<ProgramExecutor>(std::move(*file), std::move(world), ProgramExecutor::Options{});
    _programThread = std::thread([this, exec] {
        RunToEnd(*exec, _cfg.fastPrograms, nullptr, [this] { return !_programStop.load(); });
        {
            std::lock_guard lk2(_programMutex);
            // Stored before _programRunning drops, so once WaitProgramEnd has answered true the
            // summary of that run can be read.
            _lastSummary = exec->SummaryJson();
        }
        _programRunning = false;
    });
    return true;
}

// Sets the flag that the program thread polls and returns at once; JoinProgram does the waiting.
// stopHandler is called even when no program is running.
void VirtualRobot::StopProgram() {
    _programStop = true;
    if (stopHandler) stopHandler();
}

// Takes the thread out under the lock but joins it without: the program thread needs _programMutex
// to store its summary, so joining with the lock held would deadlock.
void VirtualRobot::JoinProgram() {
    std::thread t;
    {
        std::lock_guard lk(_programMutex);
        t.swap(_programThread);
    }
    if (t.joinable()) t.join();
}

// Polls every 2 ms and answers false on timeout, or true at once when nothing is running. Programs
// passed to programHandler do not set _programRunning and are not waited for.
bool VirtualRobot::WaitProgramEnd(double seconds) const {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (_programRunning) {
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Holds the previous run's summary until the current one has ended.
std::string VirtualRobot::LastProgramSummary() const {
    std::lock_guard lk(_programMutex);
    return _lastSummary;
}

std::array<uint8_t, 4> VirtualRobot::FirmwareVersion() const {
    std::lock_guard lk(_stateMutex);
    return _state.firmwareVersion;
}
int VirtualRobot::CnVersion() const {
    std::lock_guard lk(_stateMutex);
    return _state.cnVersion;
}
int VirtualRobot::EnVersion() const {
    std::lock_guard lk(_stateMutex);
    return _state.enVersion;
}
int VirtualRobot::LanguageType() const {
    std::lock_guard lk(_stateMutex);
    return _state.languageType;
}
// Like the other getters here, returns a copy made under the lock, so the caller can go through it
// while uploads continue.
std::vector<StoredFile> VirtualRobot::Files() const {
    std::lock_guard lk(_stateMutex);
    return _state.files;
}
SimRobot VirtualRobot::LiveRobot() const {
    std::lock_guard lk(_stateMutex);
    return _live;
}
// None of the network loops calls this, so the caller decides how much simulated time passes.
void VirtualRobot::AdvanceLive(double seconds) {
    std::lock_guard lk(_stateMutex);
    _live.Advance(seconds, _liveWorld);
}
// Stops the robot first, so that an earlier movement does not carry on from the new place. Other
// robot state is kept, whereas ResetLive begins with a fresh robot.
void VirtualRobot::PlaceLive(double x, double y, double headingDeg) {
    std::lock_guard lk(_stateMutex);
    _live.Stop();
    _live.PlaceAt(x, y, headingDeg);
    _live.blocked = false;
}
void VirtualRobot::ResetLive() {
    std::lock_guard lk(_stateMutex);
    _live = SimRobot{};
    _live.PlaceAt(_liveWorld.startX, _liveWorld.startY, _liveWorld.startHeading);
}
void VirtualRobot::SetLiveRobot(const SimRobot& robot) {
    std::lock_guard lk(_stateMutex);
    _live = robot;
}
// Leaves the robot where it is; call ResetLive afterwards to put it at the new world's start pose.
// Programs started without a world file also use this world.
void VirtualRobot::SetLiveWorld(SimWorld world) {
    std::lock_guard lk(_stateMutex);
    _liveWorld = std::move(world);
}
SimWorld VirtualRobot::LiveWorld() const {
    std::lock_guard lk(_stateMutex);
    return _liveWorld;
}
std::vector<RobotFrame> VirtualRobot::Received() const {
    std::lock_guard lk(_stateMutex);
    return _received;
}

}  // namespace sim
