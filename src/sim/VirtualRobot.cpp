#include "sim/VirtualRobot.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <sstream>

#include "protocol/MessageTypes.h"
#include "sim/DownloadFile.h"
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

constexpr uint8_t U8(auto e) { return static_cast<uint8_t>(e); }

constexpr uint8_t kUdp = U8(FirstMessageType::UDPConnect);
constexpr uint8_t kFile = U8(FirstMessageType::FileTransfer);
constexpr uint8_t kStm = U8(FirstMessageType::STM32Common);
constexpr uint8_t kRecvUdp = U8(ReceiveFirstMessageType::UDPConnect);
constexpr uint8_t kRecvStm = U8(ReceiveFirstMessageType::STM32Response);

void PutU32BE(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back(uint8_t(v >> 24));
    b.push_back(uint8_t(v >> 16));
    b.push_back(uint8_t(v >> 8));
    b.push_back(uint8_t(v));
}

void PutAddress(std::vector<uint8_t>& b, uint32_t a) { PutU32BE(b, a); }

// Resource versions travel as two bytes read back as hi * 64 + lo.
void PutVersion64(std::vector<uint8_t>& b, int v) {
    v = std::clamp(v, 0, 255 * 64 + 63);
    b.push_back(uint8_t(v / 64));
    b.push_back(uint8_t(v % 64));
}

bool IsFirmwareFileType(int t) { return (t >= 3 && t <= 12 && t != 4) || t == 15 || t == 18 || t == 19; }
bool IsFirmwareAppType(int a) { return a == 10 || (a >= 14 && a <= 21); }

// "version:4.8.2.0" near the start of a firmware image (the key of the package's version file).
std::optional<std::array<uint8_t, 4>> FirmwareVersionIn(const std::vector<uint8_t>& data) {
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
        if (n >= 4 || part.empty() || part.size() > 3) return std::nullopt;
        for (char c : part)
            if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
        int x = std::stoi(part);
        if (x > 255) return std::nullopt;
        v[n++] = uint8_t(x);
    }
    if (n != 4 || text.back() == '.') return std::nullopt;
    return v;
}

std::string DottedText(const std::array<uint8_t, 4>& v) {
    return std::to_string(v[0]) + "." + std::to_string(v[1]) + "." + std::to_string(v[2]) + "." + std::to_string(v[3]);
}

VirtualRobot::VirtualRobot(RobotConfig config) : _cfg(std::move(config)) {
    _refuse = _cfg.refuse;
    _silent = _cfg.silent;
    _replyDelay = _cfg.replyDelaySeconds;
    _replyPort = _cfg.replyPort;
}

VirtualRobot::~VirtualRobot() { Stop(); }

bool VirtualRobot::SaveState(std::string* error) { return _state.Save(_cfg.stateDir, error); }

bool VirtualRobot::Start(std::string* error) {
    if (_running) return true;
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        _discovery.Close();
        _data.Close();
        _listener.Close();
        return false;
    };
    auto addr = ParseIPv4(_cfg.host);
    if (!addr) return fail("--host \"" + _cfg.host + "\" is not an IPv4 address");
    if (IsBroadcastLike(*addr) && *addr != 0) return fail("--host " + _cfg.host + " is a broadcast or multicast address");
    _address = *addr;
    if (_cfg.uniqueID.empty()) {
        uint32_t h = Crc32(reinterpret_cast<const uint8_t*>(_cfg.name.data()), _cfg.name.size());
        char buf[16];
        std::snprintf(buf, sizeof buf, "VR%02X%08X", unsigned(_cfg.machineType & 0xFF), h);
        _cfg.uniqueID = buf;
    }

    std::string why;
    {
        std::lock_guard lk(_stateMutex);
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

    auto d = Socket::BindUdp(_address, _cfg.discoveryPort, &why);
    if (!d) return fail("discovery: " + why);
    _discovery = std::move(*d);
    auto u = Socket::BindUdp(_address, _cfg.dataPort, &why);
    if (!u) return fail("data port: " + why);
    _data = std::move(*u);
    auto l = Socket::ListenTcp(_address, _cfg.tcpPort, &why);
    if (!l) return fail("connection: " + why);
    _listener = std::move(*l);
    _ports.discovery = _discovery.LocalPort();
    _ports.data = _data.LocalPort();
    _ports.tcp = _listener.LocalPort();
    _ports.file = _cfg.filePort;

    _stopping = false;
    _running = true;
    _discoveryThread = std::thread([this] { DiscoveryLoop(); });
    _dataThread = std::thread([this] { DataLoop(); });
    _acceptThread = std::thread([this] { AcceptLoop(); });
    return true;
}

void VirtualRobot::Stop() {
    if (!_running) return;
    _stopping = true;
    _discovery.Shutdown();
    _data.Shutdown();
    _listener.Shutdown();
    if (_discoveryThread.joinable()) _discoveryThread.join();
    if (_dataThread.joinable()) _dataThread.join();
    if (_acceptThread.joinable()) _acceptThread.join();
    std::vector<std::unique_ptr<Connection>> conns;
    {
        std::lock_guard lk(_connMutex);
        conns.swap(_conns);
    }
    for (auto& c : conns) c->socket.Shutdown();
    for (auto& c : conns)
        if (c->thread.joinable()) c->thread.join();
    StopProgram();
    JoinProgram();
    _discovery.Close();
    _data.Close();
    _listener.Close();
    _running = false;
}

std::string VirtualRobot::Describe() const {
    std::ostringstream s;
    s << "botblocks-robot: " << (_cfg.kind == RobotKind::Cerida ? "cerida" : "cerebo") << " robot \"" << _cfg.name
      << "\", machine type " << _cfg.machineType << ", firmware " << DottedText(FirmwareVersion()) << ", on "
      << _cfg.host << ": discovery UDP " << _ports.discovery << " (replies to port " << _replyPort << "), TCP "
      << _ports.tcp << ", data UDP " << _ports.data;
    if (_cfg.stateDir.empty())
        s << "; state in memory only";
    else
        s << "; state in " << _cfg.stateDir;
    return s.str();
}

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

void VirtualRobot::Delay() const {
    double d = _replyDelay;
    if (!(d > 0)) return;
    // Bounded, and cut short by Stop.
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(std::min(d, 60.0));
    while (!_stopping && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

void VirtualRobot::Record(const RobotFrame& f) {
    {
        std::lock_guard lk(_stateMutex);
        if (_received.size() >= 1000) _received.erase(_received.begin());
        _received.push_back(f);
    }
    if (onRequest) onRequest(f);
}

std::vector<uint8_t> VirtualRobot::HeartbeatBody() const {
    std::lock_guard lk(_stateMutex);
    std::vector<uint8_t> b;
    if (_cfg.kind == RobotKind::Cerebo) {
        b.push_back(_programRunning ? 1 : 0);
        b.push_back(uint8_t(_cfg.robotVersion >> 8));
        b.push_back(uint8_t(_cfg.robotVersion));
        b.insert(b.end(), _state.firmwareVersion.begin(), _state.firmwareVersion.end());
        b.push_back(0);  // protect
    } else {
        b.insert(b.end(), _state.firmwareVersion.begin(), _state.firmwareVersion.end());
        b.push_back(uint8_t(_state.languageType));
        b.push_back(0);  // protect
        PutVersion64(b, _state.cnVersion);
        b.push_back(_cfg.charge ? 1 : 0);
        PutVersion64(b, _state.enVersion);
    }
    return b;
}

std::vector<uint8_t> VirtualRobot::CeridaWifiBody() const {
    std::vector<uint8_t> b;
    b.push_back(uint8_t(_cfg.machineType));
    b.push_back(0);  // expand machine type
    b.push_back(uint8_t(_cfg.robotVersion >> 8));
    b.push_back(uint8_t(_cfg.robotVersion));
    b.push_back(_refuse ? 1 : 0);  // 00 = connectable
    b.insert(b.end(), 3, 0);
    std::string id = _cfg.uniqueID;
    id.resize(12, '\0');
    b.insert(b.end(), id.begin(), id.end());
    PutAddress(b, _address == 0 ? 0x7F000001u : _address);
    b.insert(b.end(), 4, 0);
    std::string name = _cfg.name.substr(0, 19);
    name.resize(19, '\0');
    b.insert(b.end(), name.begin(), name.end());
    return b;
}

void VirtualRobot::DiscoveryLoop() {
    FrameReader reader;
    while (!_stopping) {
        int r = _discovery.WaitReadable(100);
        if (r < 0) break;
        if (r == 0) continue;
        Endpoint from;
        auto dgram = _discovery.ReceiveFrom(&from);
        if (!dgram || _stopping) break;
        FrameReader one;
        one.Append(*dgram);
        while (auto f = one.Next()) {
            Record(*f);
            if (f->first != kUdp) continue;
            std::vector<uint8_t> reply;
            uint32_t self = _address == 0 ? 0x7F000001u : _address;
            if (f->second == U8(MessageTypeOfUDPConnect::HotspotRequest) ||
                (f->second == U8(MessageTypeOfUDPConnect::WIFIRequest) && _cfg.kind == RobotKind::Cerebo)) {
                std::vector<uint8_t> body;
                PutAddress(body, self);
                body.push_back(_refuse ? 0 : 1);
                uint8_t second = f->second == U8(MessageTypeOfUDPConnect::HotspotRequest)
                                     ? U8(ReceiveMessageTypeOfUDPConnect::HotspotResponse)
                                     : U8(ReceiveMessageTypeOfUDPConnect::WIFIResponse);
                reply = Frame(kRecvUdp, second, body);
            } else if (f->second == U8(MessageTypeOfUDPConnect::CeridaWIFIRequest) && _cfg.kind == RobotKind::Cerida) {
                reply = Frame(kRecvUdp, U8(ReceiveMessageTypeOfUDPConnect::CeridaWIFIResponse), CeridaWifiBody());
            }
            if (reply.empty()) continue;
            Delay();
            _discovery.SendTo(Endpoint{from.address, _replyPort.load()}, reply);
        }
    }
}

void VirtualRobot::DataLoop() {
    while (!_stopping) {
        int r = _data.WaitReadable(100);
        if (r < 0) break;
        if (r == 0) continue;
        Endpoint from;
        auto dgram = _data.ReceiveFrom(&from);
        if (!dgram || _stopping) break;
        FrameReader one;
        one.Append(*dgram);
        while (auto f = one.Next()) {
            Handle(*f, [&](const std::vector<uint8_t>& frame) { _data.SendTo(from, frame); });
        }
    }
}

void VirtualRobot::AcceptLoop() {
    while (!_stopping) {
        int r = _listener.WaitReadable(100);
        if (r < 0) break;
        if (r == 0) {
            // Reap finished connections.
            std::lock_guard lk(_connMutex);
            for (auto it = _conns.begin(); it != _conns.end();) {
                if ((*it)->done) {
                    if ((*it)->thread.joinable()) (*it)->thread.join();
                    it = _conns.erase(it);
                } else {
                    ++it;
                }
            }
            continue;
        }
        auto s = _listener.Accept(nullptr);
        if (!s) {
            if (_stopping) break;
            continue;
        }
        ++_connections;
        auto c = std::make_unique<Connection>();
        c->socket = std::move(*s);
        Connection* raw = c.get();
        std::lock_guard lk(_connMutex);
        _conns.push_back(std::move(c));
        raw->thread = std::thread([this, raw] { ConnectionLoop(raw); });
    }
}

void VirtualRobot::ConnectionLoop(Connection* c) {
    FrameReader reader;
    int answered = 0;
    std::mutex sendMutex;
    while (!_stopping) {
        int r = c->socket.WaitReadable(100);
        if (r < 0) break;
        if (r == 0) continue;
        auto data = c->socket.Receive();
        if (!data || data->empty()) break;
        reader.Append(*data);
        bool drop = false;
        while (auto f = reader.Next()) {
            bool hb = Handle(*f, [&](const std::vector<uint8_t>& frame) {
                std::lock_guard lk(sendMutex);
                c->socket.SendAll(frame);
            });
            if (hb) {
                ++answered;
                int limit = _dropAfter;
                if (limit > 0 && answered >= limit) drop = true;
            }
        }
        if (drop) break;
    }
    c->socket.Shutdown();
    c->done = true;
}

void VirtualRobot::DropConnections() {
    std::lock_guard lk(_connMutex);
    for (auto& c : _conns) c->socket.Shutdown();
}

int VirtualRobot::OpenConnections() const {
    std::lock_guard lk(_connMutex);
    int n = 0;
    for (const auto& c : _conns) n += c->done ? 0 : 1;
    return n;
}

bool VirtualRobot::Handle(const RobotFrame& f, const std::function<void(const std::vector<uint8_t>&)>& reply) {
    Record(f);
    auto send = [&](uint8_t first, uint8_t second, const std::vector<uint8_t>& body) {
        if (_silent) return;
        Delay();
        if (_silent || _stopping) return;
        reply(Frame(first, second, body));
    };
    if (f.first == kUdp) {
        switch (f.second) {
            case U8(MessageTypeOfUDPConnect::ConnectRequest):
            case U8(MessageTypeOfUDPConnect::HeartbeatRequest):
            case U8(MessageTypeOfUDPConnect::CeridaHeartbeatRequest): {
                if (_silent) return false;
                uint8_t second = _cfg.kind == RobotKind::Cerida ? U8(ReceiveMessageTypeOfUDPConnect::CeridaHeartbeatResponse)
                                                                : U8(ReceiveMessageTypeOfUDPConnect::HeartbeatResponse);
                send(kRecvUdp, second, HeartbeatBody());
                ++_heartbeats;
                return true;
            }
            case U8(MessageTypeOfUDPConnect::SetFSVersion): {
                if (f.body.size() < 3) return false;
                int version = (f.body[0] << 8) | f.body[1];
                int lang = f.body[2];
                std::lock_guard lk(_stateMutex);
                if (lang == 1)
                    _state.enVersion = version;
                else
                    _state.cnVersion = version;
                _state.languageType = lang;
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
                send(kRecvStm, U8(ReceiveMessageTypeOfSTM32::GetSTM32VersionResponse), {v.begin(), v.end()});
                return false;
            }
            case U8(MessageTypeOfSTM32Common::QueryFlashSizeRequest):
            case U8(MessageTypeOfSTM32Common::FormatFlashRequest): {
                bool format = f.second == U8(MessageTypeOfSTM32Common::FormatFlashRequest);
                uint64_t used;
                {
                    std::lock_guard lk(_stateMutex);
                    if (format) {
                        _state.files.clear();
                        _state.cnVersion = _state.enVersion = 0;
                        SaveState(nullptr);
                    }
                    used = _state.UsedBytes();
                }
                std::vector<uint8_t> body{1};
                PutU32BE(body, uint32_t(used >= _cfg.flashCapacity ? 0 : _cfg.flashCapacity - used));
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
        // count, then per file: name length, name, size (4, big-endian), CRC-32 (4, big-endian).
        const auto& b = f.body;
        if (b.empty()) return false;
        size_t n = b[0], at = 1;
        std::vector<uint8_t> body{uint8_t(n)};
        std::lock_guard lk(_stateMutex);
        for (size_t i = 0; i < n; ++i) {
            bool exists = false;
            if (at < b.size()) {
                size_t len = b[at++];
                if (at + len + 8 <= b.size()) {
                    std::string name(b.begin() + long(at), b.begin() + long(at + len));
                    at += len;
                    uint32_t size = (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) | b[at + 3];
                    uint32_t crc = (uint32_t(b[at + 4]) << 24) | (uint32_t(b[at + 5]) << 16) | (uint32_t(b[at + 6]) << 8) | b[at + 7];
                    at += 8;
                    const StoredFile* sf = _state.Find(name);
                    exists = sf && sf->size == size && sf->crc == crc;
                } else {
                    at = b.size();
                }
            }
            body.push_back(exists ? 0 : 1);
        }
        if (!_silent) {
            auto frame = Frame(kRecvUdp, U8(ReceiveMessageTypeOfUDPConnect::QueryFilesExistResponse), body);
            _stateMutex.unlock();
            Delay();
            if (!_silent && !_stopping) reply(frame);
            _stateMutex.lock();
        }
        return false;
    }
    if (_stopPair && f.first == _stopPair->first && f.second == _stopPair->second) {
        StopProgram();
        return false;
    }
    return false;
}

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
    bool firmware = fileType != 17 && (IsFirmwareFileType(fileType) || IsFirmwareAppType(appType));
    bool resource = fileType == 17 || fileType == 13 || fileType == 16;
    std::string dummy;
    bool program = !firmware && !resource && DownloadFile::Parse(data, &dummy).has_value();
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
        uint64_t used = _state.UsedBytes() - (old ? old->size : 0);
        if (used + data.size() > _cfg.flashCapacity) {
            if (why) *why = "not enough flash for \"" + name + "\"";
            return FileAcceptance::NoSpace;
        }
        std::string err;
        if (!_state.PutFile(_cfg.stateDir, meta, data, &err)) return refuse(err);
        if (newVersion) _state.firmwareVersion = *newVersion;
        if (resource) {
            bool en = name.find("/en/") != std::string::npos, cn = name.find("/cn/") != std::string::npos;
            if (en || !cn) ++_state.enVersion;
            if (cn || !en) ++_state.cnVersion;
        }
        SaveState(nullptr);
    }
    if (program) RunProgram(data, nullptr);
    if (why) why->clear();
    return FileAcceptance::Accepted;
}

bool VirtualRobot::RunProgram(const std::vector<uint8_t>& data, std::string* why) {
    std::string err;
    auto file = DownloadFile::Parse(data, &err);
    if (!file) {
        if (why) *why = err;
        return false;
    }
    SimWorld world;
    if (!_cfg.worldFile.empty()) {
        auto w = SimWorld::Load(_cfg.worldFile, &err);
        if (!w) {
            if (why) *why = err;
            return false;
        }
        world = std::move(*w);
    }
    StopProgram();
    JoinProgram();
    std::lock_guard lk(_programMutex);
    _programStop = false;
    _programRunning = true;
    auto exec = std::make_shared<ProgramExecutor>(std::move(*file), std::move(world), ProgramExecutor::Options{});
    _programThread = std::thread([this, exec] {
        RunToEnd(*exec, _cfg.fastPrograms, nullptr, [this] { return !_programStop.load(); });
        {
            std::lock_guard lk2(_programMutex);
            _lastSummary = exec->SummaryJson();
        }
        _programRunning = false;
    });
    return true;
}

void VirtualRobot::StopProgram() { _programStop = true; }

void VirtualRobot::JoinProgram() {
    std::thread t;
    {
        std::lock_guard lk(_programMutex);
        t.swap(_programThread);
    }
    if (t.joinable()) t.join();
}

bool VirtualRobot::WaitProgramEnd(double seconds) const {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (_programRunning) {
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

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
std::vector<StoredFile> VirtualRobot::Files() const {
    std::lock_guard lk(_stateMutex);
    return _state.files;
}
std::vector<RobotFrame> VirtualRobot::Received() const {
    std::lock_guard lk(_stateMutex);
    return _received;
}

}  // namespace sim
