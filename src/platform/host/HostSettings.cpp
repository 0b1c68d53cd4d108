#include "platform/host/HostSettings.h"

#include "platform/engine/store/PlayerPrefs.h"

namespace hostactivity {

HostSettings HostSettings::Load() {
    using engine::PlayerPrefs;
    HostSettings s;
    s.robotAddress = PlayerPrefs::GetString("host_robot_address", s.robotAddress);
    s.localAddress = PlayerPrefs::GetString("host_local_address", s.localAddress);
    s.broadcastAddress = PlayerPrefs::GetString("host_broadcast_address", s.broadcastAddress);
    s.discoveryPort = PlayerPrefs::GetInt("host_discovery_port", s.discoveryPort);
    s.replyPort = PlayerPrefs::GetInt("host_reply_port", s.replyPort);
    s.dataPort = PlayerPrefs::GetInt("host_data_port", s.dataPort);
    s.screenPort = PlayerPrefs::GetInt("host_screen_port", s.screenPort);
    s.tcpPort = PlayerPrefs::GetInt("host_tcp_port", s.tcpPort);
    s.filePort = PlayerPrefs::GetInt("host_file_port", s.filePort);
    s.brainType = PlayerPrefs::GetInt("host_brain_type", s.brainType);
    return s;
}

}  // namespace hostactivity
