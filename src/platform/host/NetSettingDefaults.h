#pragma once
// NetSettingDefaults: the settings keys and standard values of the robot network, the one place
// they are written. The desktop host activity (HostSettings) and the app's own connection
// controller (protocol::NetSettings) both read them from here, so one setting moves both paths.
// Every address and port is a setting so that tests and the virtual robot run on 127.0.0.1.
#include <cstdint>
#include <string>

namespace hostactivity {

class NetSettingDefaults {
public:
    struct Port {
        const char* key;
        int value;
    };
    struct Text {
        const char* key;
        const char* value;
    };

    // Where discovery requests go; the robot listens on the broadcast port.
    static constexpr Text BROADCAST_ADDRESS{"net_broadcast_address", "255.255.255.255"};
    static constexpr Port BROADCAST_PORT{"net_port_broadcast", 7777};
    // The phone's UDP port for discovery replies and robot data.
    static constexpr Port REPLY_PORT{"net_port_reply", 9999};
    // The robot's UDP data port.
    static constexpr Port ROBOT_DATA_PORT{"net_port_robot_data", 9999};
    // The second UDP data port: the robot's, and the phone's local one.
    static constexpr Port ROBOT_8890_PORT{"net_port_robot_8890", 8890};
    static constexpr Port LOCAL_8890_PORT{"net_port_local_8890", 8890};
    // The robot's TCP connection and heartbeat port.
    static constexpr Port TCP_PORT{"net_port_tcp", 10086};
    // The screen channel: the robot's port, and the phone's local one.
    static constexpr Port ROBOT_SCREEN_PORT{"net_port_robot_screen", 8686};
    static constexpr Port LOCAL_SCREEN_PORT{"net_port_local_screen", 8686};
    // The phone's own IPv4 address; empty: chosen from the host name (the host binds all).
    static constexpr Text LOCAL_IP{"net_local_ip", ""};

    // The stored port, or the standard one when none is stored or the stored one is no port
    // (outside 0..65535; 0 means any free port).
    static int ReadPort(const Port& port);
    static std::string ReadText(const Text& text);
};

}  // namespace hostactivity
