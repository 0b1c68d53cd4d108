#pragma once
// Robot network addresses and ports. Every one is a setting (PlayerPrefs) whose default is the
// standard value, so that tests and the virtual robot can run side by side on 127.0.0.1 (a
// local port of 0 means "any free port").
#include <string>

namespace protocol {

class NetSettings {
public:
    // Where discovery requests go (the robot listens on the broadcast port).
    static constexpr const char* BROADCAST_ADDRESS_KEY = "net_broadcast_address";  // "255.255.255.255"
    static constexpr const char* BROADCAST_PORT_KEY = "net_port_broadcast";        // 7777
    // The phone's UDP port for discovery replies and robot data.
    static constexpr const char* REPLY_PORT_KEY = "net_port_reply";                // 9999
    // The robot's UDP data port.
    static constexpr const char* ROBOT_DATA_PORT_KEY = "net_port_robot_data";      // 9999
    // The second UDP data port: the robot's, and the phone's local one.
    static constexpr const char* ROBOT_8890_PORT_KEY = "net_port_robot_8890";      // 8890
    static constexpr const char* LOCAL_8890_PORT_KEY = "net_port_local_8890";      // 8890
    // The robot's TCP connection port.
    static constexpr const char* TCP_PORT_KEY = "net_port_tcp";                    // 10086
    // The screen channel: the robot's port, and the phone's local one.
    static constexpr const char* ROBOT_SCREEN_PORT_KEY = "net_port_robot_screen";  // 8686
    static constexpr const char* LOCAL_SCREEN_PORT_KEY = "net_port_local_screen";  // 8686
    // The phone's own IPv4 address; empty: the last IPv4 address of the host name.
    static constexpr const char* LOCAL_IP_KEY = "net_local_ip";                    // ""
    // The robot address of the diagnostic client (the robot's own hotspot network).
    static constexpr const char* DIAGNOSTIC_ROBOT_IP_KEY = "net_diagnostic_robot_ip";  // "192.168.43.126"

    static std::string BroadcastAddress();
    static int BroadcastPort();
    static int ReplyPort();
    static int RobotDataPort();
    static int Robot8890Port();
    static int Local8890Port();
    static int TcpPort();
    static int RobotScreenPort();
    static int LocalScreenPort();
    static std::string LocalIp();
    static std::string DiagnosticRobotIp();
};

}  // namespace protocol
