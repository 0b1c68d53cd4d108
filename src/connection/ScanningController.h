#pragma once
// ScanningController: finds a robot on the local network and keeps a TCP connection to it with
// its own sockets.
//
// An attempt (HotspotUdpConnect, WIFIUdpConnect for Cerebo, CeridaWIFIUdpConnect for Cerida)
// first tears down the previous one, then listens for replies on the phone's UDP reply port
// and broadcasts its request (at most maxBroadcasts times, broadcastIntervalMs apart, stopping
// at the first reply). A connectable reply starts the TCP connection; heartbeat replies keep
// it: every one refreshes lastHeartbeatTime, sets connected and queues the next heartbeat. The
// connection check (a routine on the frame loop) sets connected to false once more than TIMEOUT
// seconds of real time have passed since the last heartbeat. Changes of connected are reported
// as "Connect" / "DisConnect" through the connect-result reporter (RecvDataManager's callback).
//
// Robot data: the TCP stream and each datagram on the reply port are cut into whole frames by
// hostactivity::RobotFrameReader (resynchronised on the marker, length at most
// MAX_FRAME_LENGTH, checksum checked); what does not parse is skipped, and a datagram that does
// not begin with the marker goes on whole (raw data for the scripts).
// The TCP send queue holds at most MAX_TCP_QUEUE frames (then the oldest is dropped) and at most
// one heartbeat request: while one waits, a heartbeat reply queues no other. Drops and skips are
// logged at most once per second.
// Threads: broadcast, UDP reply listener, TCP connect + send (one thread), TCP receive. All of
// them belong to the attempt: the teardown (next attempt, OnDestroy, destructor) tells them to
// stop, shuts their sockets down, joins them and closes the sockets. Every blocking wait is a
// short poll, so a teardown is prompt. Received frames go to MessageController.Receive only.
// Guards: once the robot's address is known, the reply listener passes on only datagrams from
// that address. The WIFIRequest frame carries the Wi-Fi password and is never logged.
// Addresses and ports are settings (protocol::NetSettings).
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "connection/ConnectionTypes.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/core/StopSignal.h"
#include "platform/engine/time/Routine.h"
#include "platform/host/DropReport.h"
#include "platform/host/Net.h"
#include "platform/host/RobotFrameReader.h"
#include "protocol/Bytes.h"
#include "protocol/IMessage.h"
#include "shell/INotification.h"
#include "shell/SingletonMono.h"

namespace connection {

class ScanningController : public shell::SingletonMono<ScanningController> {
public:
    static constexpr float TIMEOUT = 8.0f;  // seconds of real time without a heartbeat reply
    static constexpr size_t MAX_TCP_QUEUE = 16;
    static constexpr size_t MAX_FRAME_LENGTH = hostactivity::RobotFrameReader::DEFAULT_MAX_LENGTH;

    ScanningController();
    ~ScanningController() override;

    // Settings. ssids: "SSIDS" split at "|" (loaded once; empty parts skipped).
    const std::vector<std::string>& ssids();
    std::string ssid() const;
    // Ignores an empty name; a new name is appended to "SSIDS" (a name containing "|" is stored
    // as "SSID" only, since it would split the list).
    void SetSsid(const std::string& value);
    // The password of the current network, from the protected store (a plain copy in the
    // settings store is moved there on first read).
    std::string ssidPassword();
    void SetSsidPassword(const std::string& value);

    std::string ip;             // the robot's address, dotted
    uint8_t ipEndPosition = 0;  // its last byte
    BrainType brainType = BrainType::Cerebo;
    int appType = 0;
    int machineType = 16;  // Q5

    bool broadcastReceived() const;
    void SetBroadcastReceived(bool value);
    double lastHeartbeatTime() const { return _lastHeartbeatTime; }
    bool connected() const { return _connected; }
    // Reports a change ("Connect" / "DisConnect"); the same value again does nothing.
    void SetConnected(bool value);

    void RegisterMessage();
    void UnRegisterMessage();

    void HotspotUdpConnect();
    void WIFIUdpConnect();
    void CeridaWIFIUdpConnect();

    // Appends a frame to the TCP send queue; dropped while no TCP connection of ours exists.
    void SendTcp10086Data(const protocol::Bytes& bytes);
    void SendUdp9999Data(const protocol::Bytes& bytes);
    void SendUdp8890Data(const protocol::Bytes& bytes);
    // The phone's IPv4 address: the "net_local_ip" setting, else the last IPv4 address of the
    // host name; empty when there is none.
    std::string GetAddressIP();

    // Bus handlers (frame-loop thread). They return true.
    bool OnHotspotResponse(const shell::INotificationPtr& note);
    bool OnWIFIResponse(const shell::INotificationPtr& note);
    bool OnHeartbeatResponse(const shell::INotificationPtr& note);
    bool OnCeridaWIFIResponse(const shell::INotificationPtr& note);
    bool OnCeridaHeartbeatResponse(const shell::INotificationPtr& note);

    // Pacing of the threads (milliseconds of real time; tests shorten them).
    int broadcastIntervalMs = 500;
    int maxBroadcasts = 5;
    int tcpSendIntervalMs = 500;

    // Observations.
    int ReplyLocalPort() const { return _replyPort.load(); }  // 0 while no listener is bound
    int BroadcastsSent() const { return _broadcastsSent.load(); }
    size_t TcpQueueCount() const;
    bool TcpConnected() const;

    // Where connection changes go; unset: RecvDataManager.Platform2Holm_OnConnectResultCB.
    static void SetConnectResultReporter(std::function<void(const std::string&)> reporter);
    // The application's version text for connect and heartbeat requests; unset: ResMgr.appVersion,
    // else CallManager.GetPackVersionNum().
    static void SetAppVersionProvider(std::function<std::string()> provider);

    void Start() override;
    void OnDestroy() override;

private:
    enum class AttemptKind { Hotspot, CereboWifi, CeridaWifi };

    struct Tcp {
        engine::StopSignal signal;
        std::mutex sockMutex;
        hostactivity::Socket _tcp10086Socket;  // set by the connect thread once connected
        std::atomic<bool> connected{false};
        // Connects, starts the receive thread, then goes on as the send thread.
        std::thread _tcp10086ConnectThread;
        std::thread _tcp10086ReceiveThread;
    };

    mutable std::mutex _obj;  // guards _broadcastReceived
    bool _broadcastReceived = false;
    std::vector<std::string> _ssids;
    bool _ssidsLoaded = false;
    std::string _localIp;
    protocol::Bytes _broadcastBytes;

    std::unique_ptr<engine::StopSignal> _broadcastStop, _listenerStop;
    std::thread _sendBroadcastThread, _udp9999ReceiveThread;
    std::mutex _broadcastSocketMutex;  // the broadcast thread closes, the teardown shuts down
    std::shared_ptr<hostactivity::Socket> _udpBroadcastSocket, _udp9999Client;
    std::atomic<int> _replyPort{0};
    std::atomic<int> _broadcastsSent{0};
    std::atomic<uint32_t> _robotAddress{0};  // host order; 0 until a connectable reply
    hostactivity::Endpoint _ipPortBroadcast, _9999CIPEndPoint, _8890IPEndPoint, _10086IPEndPoint;
    std::unique_ptr<hostactivity::Socket> _udp8890Socket;

    std::unique_ptr<Tcp> _tcp;
    struct TcpFrame {
        protocol::Bytes bytes;
        bool heartbeat = false;
    };
    mutable std::mutex _queueMutex;
    std::deque<TcpFrame> _tcp10086SendQueue;
    hostactivity::DropReport _tcpDrops, _heartbeatCoalesced, _malformedDrops;

    bool _connected = false;
    double _lastHeartbeatTime = 0;
    engine::RoutineHandle _connectionCheck;
    bool _registered = false;

    void StartAttempt(AttemptKind kind);
    void TearDown();
    void TearDownTcp();
    void StartUdpReceive();
    void StartBroadcast();
    void OpenUdp8890();
    void StartTcp(const std::string& address);
    void RestartConnectionCheck();
    engine::Routine ConnectionCheck();
    void QueueTcp(const protocol::Bytes& bytes, bool heartbeat);
    bool HeartbeatWaiting() const;
    bool CoalesceHeartbeat();
    void CountMalformed(uint64_t n);
    void SendConnectRequest();
    void SendCereboHeartbeat();
    void SendCeridaHeartbeat();
    bool OnAddressReply(bool connectable, const protocol::Bytes& ips);
    void OnHeartbeat(const protocol::Bytes& stm32Version, bool cerida);
    protocol::Bytes Frame(const std::shared_ptr<protocol::IMessage>& m) const;
    using Receiver = std::weak_ptr<engine::Object>;  // the message controller
    Receiver MessageReceiver() const;
    void RunTcp(Tcp* tcp, hostactivity::Endpoint to, Receiver receiver);
    void ReceiveTcp(Tcp* tcp, Receiver receiver);
    void BroadcastLoop(engine::StopSignal* signal, std::shared_ptr<hostactivity::Socket> sock, hostactivity::Endpoint to,
                       protocol::Bytes frame);
    void ListenLoop(engine::StopSignal* signal, std::shared_ptr<hostactivity::Socket> sock, Receiver receiver);
    static void HandOn(const Receiver& receiver, protocol::Bytes frame);
};

}  // namespace connection
