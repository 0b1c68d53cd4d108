#pragma once
// VirtualRobot: a stand-in robot controller on real sockets, for people and for tests.
//
//   sim::RobotConfig cfg;                 // binds 127.0.0.1; every port 0 = any free port
//   cfg.kind = sim::RobotKind::Cerida;
//   cfg.discoveryPort = cfg.tcpPort = cfg.dataPort = cfg.filePort = 0;
//   cfg.replyPort = <the app's UDP reply port>;
//   sim::VirtualRobot robot(cfg);
//   robot.Start();                        // false (and a reason) when a port cannot be bound
//   robot.ports().tcp ...                 // the ports it got
//   robot.Stop();                         // also done by the destructor
//
// What it answers:
//   discovery (UDP): HotspotRequest -> HotspotResponse (both kinds); WIFIRequest -> WIFIResponse
//     (Cerebo); CeridaWIFIRequest -> CeridaWIFIResponse (Cerida). Replies go to the sender's
//     address at `replyPort`, never to a broadcast address.
//   TCP (connection): ConnectRequest and every heartbeat request -> the heartbeat reply of its
//     kind; the queries below as well.
//   data port (UDP) and TCP: GetSTM32VersionRequest, QueryFlashSizeRequest, FormatFlashRequest,
//     QueryFilesExistRequest, SetFSVersion (no reply), StopExecution (no reply), and the live
//     command requests (pairs from config/message_pairs.json), which act on LiveRobot() and are
//     answered with a ScratchReceive (messID, value). Replies to a datagram go back to its sender.
// Faults a test can switch on at any time: Refuse (discovery says "not connectable"), Silent (no
// replies on TCP or the data port), SetReplyDelay (every reply that many seconds late),
// DropConnections (closes the open TCP connections now), SetDropAfterHeartbeats.
// Files arrive on the file port (docs/file-transfer.md), whose receiver calls ReceiveFile: a firmware file for its
// machine type changes the version it reports, a resource file raises the resource version of
// its language, a download file is stored and run. All of it survives a restart when
// `stateDir` is set.
// Threads: one per socket plus one per TCP connection and one for a running program; every
// public method may be called from any thread.
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "protocol/Bytes.h"
#include "protocol/MessagePairs.h"
#include "sim/DownloadFile.h"
#include "sim/FrameReader.h"
#include "platform/host/FileTransferReceiver.h"
#include "platform/host/Net.h"
#include "platform/host/TcpConnectionSet.h"
#include "sim/RobotState.h"
#include "sim/SimRobot.h"
#include "sim/SimWorld.h"

namespace sim {

enum class RobotKind { Cerebo, Cerida };

struct RobotConfig {
    RobotKind kind = RobotKind::Cerida;
    int machineType = 8;                       // W0
    std::array<uint8_t, 4> firmwareVersion{};  // all 0: from the state directory, else 4.<machineType>.0.0
    std::string host = "127.0.0.1";            // bound, and reported as the robot's address
    uint16_t discoveryPort = 7777;
    uint16_t replyPort = 9999;                 // the app's port for discovery replies
    uint16_t tcpPort = 10086;
    uint16_t dataPort = 9999;                  // command frames as datagrams (the host's SendData)
    uint16_t filePort = 10087;                 // file transfers
    std::string stateDir;                      // empty: state in memory only
    std::string worldFile;                     // world for programs it runs
    std::string name = "botblocks robot";      // at most 19 bytes are reported
    std::string uniqueID;                      // 12 characters; empty: derived from the name
    int languageType = 0;                      // reported until a SetFSVersion or state says otherwise
    bool charge = false;
    int robotVersion = 1;                      // Cerebo heartbeat
    uint32_t flashCapacity = 16u << 20;        // bytes
    bool refuse = false;
    bool silent = false;
    double replyDelaySeconds = 0;
    bool fastPrograms = false;
};

struct RobotPorts {
    uint16_t discovery = 0, tcp = 0, data = 0, file = 0;
};

// Result codes of ReceiveFile, as the transfer protocol reports them.
enum class FileAcceptance { Accepted, Refused, NoSpace };

class VirtualRobot {
public:
    explicit VirtualRobot(RobotConfig config);
    ~VirtualRobot();
    VirtualRobot(const VirtualRobot&) = delete;
    VirtualRobot& operator=(const VirtualRobot&) = delete;

    bool Start(std::string* error = nullptr);
    void Stop();
    bool IsRunning() const { return _running; }
    RobotPorts ports() const { return _ports; }
    const RobotConfig& config() const { return _cfg; }
    // One line for a person: kind, machine type, firmware, address and ports.
    std::string Describe() const;

    // Faults.
    void SetRefuse(bool on) { _refuse = on; }
    void SetSilent(bool on) { _silent = on; }
    void SetReplyDelay(double seconds) { _replyDelay = seconds; }
    void SetReplyPort(uint16_t port) { _replyPort = port; }
    void DropConnections();
    // Close each TCP connection after it has answered this many heartbeats (0 = never).
    void SetDropAfterHeartbeats(int n) { _dropAfter = n; }

    // A whole received file. `fileType`/`appType` as the sender gave them (-1 when unknown).
    FileAcceptance ReceiveFile(const std::string& name, const std::vector<uint8_t>& data, int fileType, int appType,
                               std::string* why = nullptr);
    // Checks and starts a download file; false and a reason for a bad file.
    bool RunProgram(const std::vector<uint8_t>& data, std::string* why = nullptr);
    void StopProgram();
    bool ProgramRunning() const { return _programRunning; }
    // Summary line of the last program run (see ProgramExecutor::SummaryJson); empty before one.
    std::string LastProgramSummary() const;
    // Waits (bounded) until no program runs; false on time-out.
    bool WaitProgramEnd(double seconds) const;

    // The robot that live command requests act on (a copy).
    SimRobot LiveRobot() const;
    // The live robot keeps still between commands unless its host moves its clock on: an app that
    // shows the robot calls AdvanceLive once a frame with the frame's time.
    void AdvanceLive(double seconds);
    // Puts the live robot at a pose (a child dragging it); it stops there.
    void PlaceLive(double x, double y, double headingDeg);
    // The live robot back at the world's start pose with every device off.
    void ResetLive();
    // Replaces the live robot's whole state (a program run elsewhere hands its robot back).
    void SetLiveRobot(const SimRobot& robot);
    // The world live commands read (and programs run in when no world file is set).
    void SetLiveWorld(SimWorld world);
    SimWorld LiveWorld() const;

    // When set, a checked download file that arrives (ReceiveFile, RunProgram) is handed here
    // instead of run on the robot's own thread, and StopExecution calls stopHandler. Called on
    // the thread that took the file in; set both before Start.
    std::function<void(DownloadFile)> programHandler;
    std::function<void()> stopHandler;

    // Observations.
    std::array<uint8_t, 4> FirmwareVersion() const;
    int CnVersion() const;
    int EnVersion() const;
    int LanguageType() const;
    std::vector<StoredFile> Files() const;
    int HeartbeatsAnswered() const { return _heartbeats; }
    int ConnectionsAccepted() const { return _conns.AcceptedCount(); }
    int OpenConnections() const;
    // Every request frame it has taken in (any channel), oldest first, at most 1000 kept.
    std::vector<RobotFrame> Received() const;

    // Observer for each request (code pair) on any channel; called on a socket thread.
    std::function<void(const RobotFrame&)> onRequest;

    // Body of the discovery, heartbeat and query replies (tests compare them with the app's decoders).
    std::vector<uint8_t> HeartbeatBody() const;
    std::vector<uint8_t> CeridaWifiBody() const;

private:
    RobotConfig _cfg;
    RobotPorts _ports;
    uint32_t _address = 0;
    std::atomic<bool> _running{false}, _stopping{false};
    std::atomic<bool> _refuse{false}, _silent{false};
    std::atomic<double> _replyDelay{0};
    std::atomic<uint16_t> _replyPort{0};
    std::atomic<int> _dropAfter{0};
    std::atomic<int> _heartbeats{0};

    hostactivity::Socket _discovery, _data, _listener;
    std::unique_ptr<hostactivity::FileTransferReceiver> _files;
    std::thread _discoveryThread, _dataThread;
    hostactivity::TcpConnectionSet _conns{hostactivity::TcpConnectionSet::kNoLimit};

    mutable std::mutex _stateMutex;
    RobotState _state;
    std::map<std::pair<uint8_t, uint8_t>, uint8_t> _sequence;
    std::vector<RobotFrame> _received;
    std::map<std::pair<uint8_t, uint8_t>, protocol::MessagePairEntry> _pairs;  // from the pairs file
    std::optional<std::pair<uint8_t, uint8_t>> _scratchReceivePair;
    SimRobot _live;       // what live commands act on (guarded by _stateMutex)
    SimWorld _liveWorld;
    std::chrono::steady_clock::time_point _startTime;

    std::mutex _runMutex;
    mutable std::mutex _programMutex;
    std::thread _programThread;
    std::atomic<bool> _programRunning{false}, _programStop{false};
    std::string _lastSummary;

    void DiscoveryLoop();
    void DataLoop();
    void ConnectionLoop(const hostactivity::Socket& s);
    // Handles one request; the replies (whole frames) go to `reply`. Returns true for a heartbeat.
    bool Handle(const RobotFrame& f, const std::function<void(const std::vector<uint8_t>&)>& reply);
    std::vector<uint8_t> Frame(uint8_t first, uint8_t second, const std::vector<uint8_t>& body);
    void Delay() const;
    void Record(const RobotFrame& f);
    void JoinProgram();
    bool SaveState(std::string* error);
    // Sends a datagram unless the address is a broadcast or multicast one.
    bool SendDatagram(hostactivity::Socket& s, const hostactivity::Endpoint& to, const std::vector<uint8_t>& frame);
    protocol::Bytes AddressBytes() const;
};

// 0.0.0.0, 255.255.255.255 and multicast: addresses the robot never binds to or answers.
bool IsBroadcastLike(uint32_t address);
// "4.8.1.0" as four bytes; none unless four numbers 0 to 255.
std::optional<std::array<uint8_t, 4>> ParseDottedVersion(const std::string& text);
std::string DottedText(const std::array<uint8_t, 4>& v);

}  // namespace sim
