#pragma once
// Robot network addresses and ports. Every one is a setting (PlayerPrefs) whose default is the
// standard value, so that tests and the virtual robot can run side by side on 127.0.0.1 (a
// local port of 0 means "any free port"). Keys and defaults live in NetSettingDefaults, shared
// with the host activity.
#include <string>

#include "platform/host/NetSettingDefaults.h"

namespace protocol {

class NetSettings {
public:
    using Net = hostactivity::NetSettingDefaults;
    // The keys (and, in NetSettingDefaults, their standard values), as the host activity reads them.
    static constexpr const char* BROADCAST_ADDRESS_KEY = Net::BROADCAST_ADDRESS.key;
    static constexpr const char* BROADCAST_PORT_KEY = Net::BROADCAST_PORT.key;
    static constexpr const char* REPLY_PORT_KEY = Net::REPLY_PORT.key;
    static constexpr const char* ROBOT_DATA_PORT_KEY = Net::ROBOT_DATA_PORT.key;
    static constexpr const char* ROBOT_8890_PORT_KEY = Net::ROBOT_8890_PORT.key;
    static constexpr const char* LOCAL_8890_PORT_KEY = Net::LOCAL_8890_PORT.key;
    static constexpr const char* TCP_PORT_KEY = Net::TCP_PORT.key;
    static constexpr const char* ROBOT_SCREEN_PORT_KEY = Net::ROBOT_SCREEN_PORT.key;
    static constexpr const char* LOCAL_SCREEN_PORT_KEY = Net::LOCAL_SCREEN_PORT.key;
    static constexpr const char* LOCAL_IP_KEY = Net::LOCAL_IP.key;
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
