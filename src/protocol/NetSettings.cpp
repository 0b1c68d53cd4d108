/*
 * Supplies the robot addresses and ports by passing entries of NetSettingDefaults to its text or
 * port reader, keeping no copy here, so each call asks the reader again.
 */
#include "protocol/NetSettings.h"

#include "platform/engine/store/PlayerPrefs.h"

namespace protocol {

std::string NetSettings::BroadcastAddress() { return Net::ReadText(Net::BROADCAST_ADDRESS); }
int NetSettings::BroadcastPort() { return Net::ReadPort(Net::BROADCAST_PORT); }
int NetSettings::ReplyPort() { return Net::ReadPort(Net::REPLY_PORT); }
int NetSettings::RobotDataPort() { return Net::ReadPort(Net::ROBOT_DATA_PORT); }
int NetSettings::Robot8890Port() { return Net::ReadPort(Net::ROBOT_8890_PORT); }
int NetSettings::Local8890Port() { return Net::ReadPort(Net::LOCAL_8890_PORT); }
int NetSettings::TcpPort() { return Net::ReadPort(Net::TCP_PORT); }
int NetSettings::RobotScreenPort() { return Net::ReadPort(Net::ROBOT_SCREEN_PORT); }
int NetSettings::LocalScreenPort() { return Net::ReadPort(Net::LOCAL_SCREEN_PORT); }
std::string NetSettings::LocalIp() { return Net::ReadText(Net::LOCAL_IP); }
std::string NetSettings::DiagnosticRobotIp() {
    // This key is defined in NetSettings itself rather than taken from NetSettingDefaults, so its
    // default is given here.
    return engine::PlayerPrefs::GetString(DIAGNOSTIC_ROBOT_IP_KEY, "192.168.43.126");
}

}  // namespace protocol
