#include "platform/host/HostSettings.h"

#include "platform/engine/store/PlayerPrefs.h"

namespace hostactivity {

HostSettings HostSettings::Load() {
    HostSettings s;
    LoadAddresses(s);
    s.brainType = engine::PlayerPrefs::GetInt("host_brain_type", s.brainType);
    return s;
}

void HostSettings::LoadAddresses(HostSettings& s) {
    using engine::PlayerPrefs;
    s.robotAddress = PlayerPrefs::GetString("host_robot_address", s.robotAddress);
    s.localAddress = PlayerPrefs::GetString("net_local_ip", s.localAddress);
    s.broadcastAddress = PlayerPrefs::GetString("net_broadcast_address", s.broadcastAddress);
    s.discoveryPort = PlayerPrefs::GetInt("net_port_broadcast", s.discoveryPort);
    s.replyPort = PlayerPrefs::GetInt("net_port_reply", s.replyPort);
    s.dataPort = PlayerPrefs::GetInt("net_port_robot_data", s.dataPort);
    s.screenPort = PlayerPrefs::GetInt("net_port_robot_screen", s.screenPort);
    s.tcpPort = PlayerPrefs::GetInt("net_port_tcp", s.tcpPort);
    s.filePort = PlayerPrefs::GetInt("host_file_port", s.filePort);
}

}  // namespace hostactivity
