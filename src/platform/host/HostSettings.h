#pragma once
// Settings of the desktop host activity: every address and port it uses, so that tests and the
// virtual robot can run side by side on 127.0.0.1. Load() reads them from the settings store
// (keys below); a missing key keeps the default. The robot's ports and the broadcast and local
// addresses share their keys ("net_…") with the app's own connection controller, so one setting
// moves both paths.
#include <cstdint>
#include <string>

namespace hostactivity {

struct HostSettings {
    // "host_robot_address": the robot's IPv4 address until a scan finds one ("" = unknown).
    std::string robotAddress;
    // "net_local_ip": this machine's address, bound by every socket of the host and sent
    // in the Cerida Wi-Fi request ("" = bind all, and send the address of the host name).
    std::string localAddress;
    // "net_broadcast_address": where the scan sends its request.
    std::string broadcastAddress = "255.255.255.255";
    int discoveryPort = 7777;  // "net_port_broadcast": the robot listens for the scan here
    int replyPort = 9999;      // "net_port_reply": the scan's replies arrive here
    int dataPort = 9999;       // "net_port_robot_data": the robot's UDP data port ("…SendData")
    int screenPort = 8686;     // "net_port_robot_screen": the robot's screen channel ("…SendData8686")
    int tcpPort = 10086;       // "net_port_tcp": the robot's connection and heartbeat port
    int filePort = 10087;      // "host_file_port": the robot's file-transfer port
    int brainType = 1;         // "host_brain_type": controller kind of the keep-alive, 1 Cerida, 2 Cerebo

    double heartbeatInterval = 1.0;  // seconds of real time between keep-alive heartbeats
    double heartbeatTimeout = 8.0;   // seconds without a heartbeat reply before "DisConnect"
    int scanSends = 5;               // discovery requests per scan, scanGapMs apart
    int scanGapMs = 500;
    int connectTimeoutMs = 2000;
    int fileTimeoutMs = 10000;       // longest wait for the robot's answer during a transfer
    uint32_t fileChunkSize = 32 * 1024;
    int appType = 0;                 // written into heartbeats
    std::string appVersion = "1.0.0.0";
    // Files under this directory are named to the robot by their path relative to it.
    std::string fileNameRoot;

    static HostSettings Load();
    // Reads only the robot's addresses and ports (the keys of the first block above) into `s`.
    static void LoadAddresses(HostSettings& s);
};

}  // namespace hostactivity
