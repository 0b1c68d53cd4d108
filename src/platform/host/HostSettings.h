#pragma once
// Settings of the desktop host activity: every address and port it uses, so that tests and the
// virtual robot can run side by side on 127.0.0.1. Load() reads them from the settings store; a
// missing key (or a stored port outside 0..65535) keeps the default. The robot's ports and the
// broadcast and local addresses are NetSettingDefaults' ("net_…"), shared with the app's own
// connection controller, so one setting moves both paths.
#include <cstdint>
#include <string>

#include "platform/host/NetSettingDefaults.h"

namespace hostactivity {

struct HostSettings {
    using Net = NetSettingDefaults;
    // Keys of the host's own settings; the network keys are NetSettingDefaults'.
    static constexpr const char* ROBOT_ADDRESS_KEY = "host_robot_address";
    static constexpr const char* FILE_PORT_KEY = "host_file_port";
    static constexpr const char* BRAIN_TYPE_KEY = "host_brain_type";

    // ROBOT_ADDRESS_KEY: the robot's IPv4 address until a scan finds one ("" = unknown).
    std::string robotAddress;
    // Net::LOCAL_IP: this machine's address, bound by every socket of the host and sent in the
    // Cerida Wi-Fi request ("" = bind all, and send the address of the host name).
    std::string localAddress = Net::LOCAL_IP.value;
    // Net::BROADCAST_ADDRESS: where the scan sends its request.
    std::string broadcastAddress = Net::BROADCAST_ADDRESS.value;
    int discoveryPort = Net::BROADCAST_PORT.value;   // the robot listens for the scan here
    int replyPort = Net::REPLY_PORT.value;           // the scan's replies arrive here
    int dataPort = Net::ROBOT_DATA_PORT.value;       // the robot's UDP data port ("…SendData")
    int screenPort = Net::ROBOT_SCREEN_PORT.value;   // the robot's screen channel ("…SendData8686")
    int tcpPort = Net::TCP_PORT.value;               // the robot's connection and heartbeat port
    int filePort = 10087;      // FILE_PORT_KEY: the robot's file-transfer port
    int brainType = 1;         // BRAIN_TYPE_KEY: controller kind of the keep-alive, 1 Cerida, 2 Cerebo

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
