#pragma once
// DesktopHostActivity: our stand-in for the mobile host activity on a desktop. It answers the
// "Holm2Platform_…" methods by name and reports back through HostMessages to the object named
// by "Holm2Platform_InitScanLib", with the "Platform2Holm_…" callbacks and one text argument.
//
// What it does:
//   SendData / SendData8686   one UDP datagram to the robot's data / screen port; datagrams
//                             coming back from the robot's address are reported as Base64
//                             ("…OnReveiveDataSuccessIn9999", "…OnReceiveScreenDataSuccess8686"):
//                             one that begins as a frame by its whole good frames, any other whole.
//                             Data reports wait in a bounded queue (HostMessages::SendData).
//   StartScanning             its own scan: the discovery request (Cerida Wi-Fi request or hotspot
//                             request, by the brain-type setting) to the broadcast address, at most
//                             five times 0.5 s apart; on a connectable reply "…OnGetIp", a TCP
//                             connection to the robot and the keep-alive; "Connect" at the first
//                             heartbeat reply; "DisConnect" when nothing answers.
//   Open/CloseHeartBeat       the keep-alive: a heartbeat every heartbeatInterval seconds of real
//                             time on the frame loop, "DisConnect" after heartbeatTimeout seconds
//                             without a reply. Every frame the robot sends on the connection is
//                             also reported as data.
//   GetSTM32Version, GetCeridaLanguage, GetBrainVersion   from the last heartbeat reply.
//   SendFileToRobot (both), SendCeridaData, SendCereboData, PauseSendFileToRobot   the file
//                             transfer of docs/file-transfer.md, one file at a time in call
//                             order, with "…OnDownloadFileProgress" and "…OnDownLoadFileResult".
//   login, photo, video, sibling apps, splash   not on a desktop: a log line and the fallback.
//
// Threads: Call and the keep-alive run on the frame-loop thread; sockets and transfers have
// their own threads; every callback reaches the app on the frame-loop thread, in the order
// raised (HostMessages::Send).
#include <array>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/engine/core/AppVersion.h"
#include "platform/host/DropReport.h"
#include "platform/host/FileTransferSender.h"
#include "platform/host/HostActivity.h"
#include "platform/host/HostSettings.h"
#include "platform/host/Net.h"
#include "platform/host/RobotFrameReader.h"
#include "platform/host/RobotFrames.h"

namespace hostactivity {

class DesktopHostActivity : public HostActivity, public std::enable_shared_from_this<DesktopHostActivity> {
public:
    static constexpr const char* CLASS_NAME = "com.tessaly.Quenlogplay.MainActivity";
    static constexpr const char* HANDLER_FIELD = "holmWrapperHandler";
    static constexpr const char* PACK_VERSION = engine::PACKAGED_APP_VERSION;

    explicit DesktopHostActivity(HostSettings settings);
    ~DesktopHostActivity() override;

    // Creates an activity and registers it under CLASS_NAME (replacing any other).
    static std::shared_ptr<DesktopHostActivity> Install(HostSettings settings);
    // From the settings store: this one reads the robot's addresses and ports again whenever a
    // connection starts (scan, keep-alive, a robot address handed over), so ports set after start
    // (an in-app virtual robot) are the ones it uses.
    static std::shared_ptr<DesktopHostActivity> Install();
    // Switches that on for an activity made from explicit settings (frame-loop thread).
    void FollowSettingsStore(bool on) { _followStore = on; }
    // Stops and unregisters the installed one.
    static void Uninstall();
    static std::shared_ptr<DesktopHostActivity> Installed();

    HostValue Call(const std::string& method, const HostArgs& args) override;
    std::shared_ptr<HostObject> GetStaticField(const std::string& name) override;

    // The robot the host talks to, when the app's own connection controller found it.
    void SetRobotAddress(const std::string& ip);
    std::string RobotAddress() const;
    std::string CallbackObjectName() const;
    bool IsConnected() const { return _connected; }
    bool IsKeepAliveOn() const { return _keepAlive; }
    size_t PendingTransfers() const;
    // The local port of the robot data socket (0 until the first "…SendData" opens it).
    uint16_t DataLocalPort() const;
    bool IsSending() const;
    // A copy of the settings in use now.
    HostSettings settings() const;
    // Called by "Holm2Platform_QuitApplication" (the app ends its loop).
    std::function<void()> onQuit;

    // Stops every thread and closes every socket (also done by the destructor).
    void Shutdown();

private:
    using Handler = std::function<HostValue(const HostArgs&)>;
    struct Job {
        SendJob job;
    };

    HostSettings _s;            // address and port fields guarded by _mutex once running
    bool _followStore = false;  // read addresses and ports again when a connection starts
    std::atomic<bool> _reloadPending{false};
    void ReloadAddresses();
    std::map<std::string, Handler> _methods;
    std::atomic<bool> _stopping{false};

    mutable std::mutex _mutex;  // guards the fields below it up to the sockets
    std::string _objectName;
    std::string _robotAddress;
    std::optional<robot::HeartbeatInfo> _lastHeartbeat;
    int _robotType = 0;
    std::map<std::pair<uint8_t, uint8_t>, uint8_t> _sequence;

    // Data and screen datagrams.
    struct Udp {
        std::shared_ptr<Socket> socket;
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> closing;  // set before the socket is shut down
    };
    mutable std::mutex _udpMutex;
    Udp _data, _screen;

    // The robot connection and keep-alive.
    std::mutex _tcpMutex;
    std::shared_ptr<Socket> _tcp;
    std::thread _tcpThread;
    std::atomic<bool> _connected{false};
    std::atomic<bool> _keepAlive{false};
    std::atomic<int> _tcpEpoch{0};     // bumped by each new connection
    std::atomic<int> _replies{0};      // heartbeat replies seen by the connection thread
    std::atomic<bool> _awaitingFirst{false};  // a scan waits for its first heartbeat reply
    uint64_t _hookId = 0;
    int _seenEpoch = -1, _seenReplies = 0;
    double _lastSent = 0, _lastReply = 0;
    bool _sentOnce = false;
    uint8_t _heartbeatIndex = 0;

    // Scanning.
    std::thread _scanThread;
    std::atomic<bool> _scanCancel{false};
    std::shared_ptr<Socket> _scanSocket;
    std::mutex _scanMutex;  // closing by the scan thread against shutting down by StopScan

    // File transfers.
    mutable std::mutex _fileMutex;
    std::condition_variable _fileCv;
    std::deque<SendJob> _fileJobs;
    std::thread _fileThread;
    FileTransferSender* _sender = nullptr;
    bool _fileBusy = false;

    void RegisterMethods();
    void Report(const std::string& method, const std::string& arg);
    // Robot data (Base64): may be dropped when the app falls behind (HostMessages::SendData).
    void ReportData(const std::string& method, const std::vector<uint8_t>& bytes);
    void CountDropped(uint64_t n, const char* what);
    DropReport _malformed;
    uint32_t BindAddress() const;
    std::optional<Endpoint> RobotEndpoint(int port) const;
    uint8_t NextSequence(uint8_t first, uint8_t second);
    std::vector<uint8_t> Frame(uint8_t first, uint8_t second, const std::vector<uint8_t>& body);

    void SendDatagram(Udp& udp, int port, const HostBytes& data, const char* method, const char* callback);
    void StopUdp(Udp& udp);

    void StartScanning(int appType);
    void ScanLoop();
    void StopScan();
    bool ConnectTcp(const std::string& ip);
    void CloseTcp();
    void TcpLoop(std::shared_ptr<Socket> sock);
    void OpenHeartBeat();
    void Tick();
    void SendHeartbeat();
    void Disconnect(bool report);

    void QueueFile(const std::string& path, int fileType, int appType);
    void FileLoop();
    void PauseFiles();
    std::string RemoteName(const std::string& path) const;

    HostValue Unavailable(const std::string& method, HostValue fallback);
};

// Decimal text of a fraction as the progress callback carries it ("0.5", "1").
std::string ProgressText(double fraction);

}  // namespace hostactivity
