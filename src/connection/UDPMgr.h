#pragma once
// UDPMgr: a stand-alone diagnostic robot client. When it starts it talks to the robot at the
// diagnostic address (setting "net_diagnostic_robot_ip", the robot's address on its own hotspot)
// with its own sockets: UDP to the robot's data port, and a TCP connection to the robot's TCP
// port on which it sends a fixed start frame and then a keep-alive frame every second. Every
// received datagram is logged; those that are not heartbeat replies (bytes 5 and 6 A0 04) go to
// the host-data receive path (Base64 text, as the host delivers data) on the frame loop; at most
// MAX_PENDING of them wait for it (then the oldest is dropped, logged once a second at most).
// Threads: receive, and keep-alive (which also makes the TCP connection, so that an absent robot
// never stalls the frame loop); both stopped and joined by CloseSocket (and on destroy).
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/engine/core/StopSignal.h"
#include "platform/host/BoundedMailbox.h"
#include "platform/host/DropReport.h"
#include "platform/host/Net.h"
#include "protocol/Bytes.h"
#include "shell/SingletonMono.h"

namespace connection {

class UDPMgr : public shell::SingletonMono<UDPMgr> {
public:
    // The fixed frames: machine type 1B, sequence 00, body 00 x 9 then 02.
    static protocol::Bytes StartFrame();      // AA 55 00 12 1B A0 04 ... 02 D2
    static protocol::Bytes KeepAliveFrame();  // AA 55 00 12 1B 00 04 ... 02 32

    // The local UDP port it receives on: setting "net_port_local_diagnostic", default the
    // robot's data port.
    static constexpr const char* LOCAL_PORT_KEY = "net_port_local_diagnostic";

    // Where received data goes: RecvDataManager.Platform2Holm_OnReveiveDataSuccessIn9999 (Base64
    // text), called on the frame loop. Unset: RecvDataManager, or without it straight to
    // MessageController.Receive.
    static void SetHostDataReceiver(std::function<void(const std::string& base64)> receiver);

    // Datagrams waiting for the frame loop; one more drops the oldest (logged once a second).
    static constexpr size_t MAX_PENDING = 64;

    UDPMgr();
    ~UDPMgr() override;

    void CreateSocket(const std::string& ipStr, int port);
    void SendData(const protocol::Bytes& senddatas);
    void CloseSocket();

    int keepAliveIntervalMs = 1000;
    int receivePauseMs = 150;
    int LocalPort() const { return _localPort.load(); }
    bool TcpConnected() const { return _tcpConnected.load(); }

    void Start() override;
    void OnDestroy() override;

private:
    std::shared_ptr<hostactivity::Socket> clientSocket;
    hostactivity::Endpoint ipEnd;
    hostactivity::Endpoint serverEnd;
    std::mutex _tcpMutex;
    std::shared_ptr<hostactivity::Socket> tcpclientSocket;
    std::thread receiveThread;
    std::thread keepAliveThread;
    std::unique_ptr<engine::StopSignal> _signal;
    std::atomic<int> _localPort{0};
    std::atomic<bool> _tcpConnected{false};

    hostactivity::BoundedMailbox<std::string> _toFrameLoop;
    hostactivity::DropReport _drops;
    static void Deliver(const std::string& text);

    void ReceiveLoop(engine::StopSignal* s, std::shared_ptr<hostactivity::Socket> sock);
    void KeepAliveLoop(engine::StopSignal* s, hostactivity::Endpoint tcpEnd);
};

}  // namespace connection
