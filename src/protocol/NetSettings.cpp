#include "protocol/NetSettings.h"

#include "platform/engine/store/PlayerPrefs.h"

namespace protocol {
namespace {

int Port(const char* key, int def) {
    int v = engine::PlayerPrefs::GetInt(key, def);
    return v >= 0 && v <= 65535 ? v : def;
}

}  // namespace

std::string NetSettings::BroadcastAddress() {
    return engine::PlayerPrefs::GetString(BROADCAST_ADDRESS_KEY, "255.255.255.255");
}
int NetSettings::BroadcastPort() { return Port(BROADCAST_PORT_KEY, 7777); }
int NetSettings::ReplyPort() { return Port(REPLY_PORT_KEY, 9999); }
int NetSettings::RobotDataPort() { return Port(ROBOT_DATA_PORT_KEY, 9999); }
int NetSettings::Robot8890Port() { return Port(ROBOT_8890_PORT_KEY, 8890); }
int NetSettings::Local8890Port() { return Port(LOCAL_8890_PORT_KEY, 8890); }
int NetSettings::TcpPort() { return Port(TCP_PORT_KEY, 10086); }
int NetSettings::RobotScreenPort() { return Port(ROBOT_SCREEN_PORT_KEY, 8686); }
int NetSettings::LocalScreenPort() { return Port(LOCAL_SCREEN_PORT_KEY, 8686); }
std::string NetSettings::LocalIp() { return engine::PlayerPrefs::GetString(LOCAL_IP_KEY, ""); }
std::string NetSettings::DiagnosticRobotIp() {
    return engine::PlayerPrefs::GetString(DIAGNOSTIC_ROBOT_IP_KEY, "192.168.43.126");
}

}  // namespace protocol
