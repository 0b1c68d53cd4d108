/*
 * Fills a HostSettings from the stored preferences, with the struct's own initialisers as the
 * fallback for whatever is not stored.
 */
#include "platform/host/HostSettings.h"

#include "platform/engine/store/PlayerPrefs.h"

namespace hostactivity {

HostSettings HostSettings::Load() {
    HostSettings s;
    LoadAddresses(s);
    s.brainType = engine::PlayerPrefs::GetInt(BRAIN_TYPE_KEY, s.brainType);
    return s;
}

void HostSettings::LoadAddresses(HostSettings& s) {
    using engine::PlayerPrefs;
    s.robotAddress = PlayerPrefs::GetString(ROBOT_ADDRESS_KEY, s.robotAddress);
    s.localAddress = Net::ReadText(Net::LOCAL_IP);
    s.broadcastAddress = Net::ReadText(Net::BROADCAST_ADDRESS);
    s.discoveryPort = Net::ReadPort(Net::BROADCAST_PORT);
    s.replyPort = Net::ReadPort(Net::REPLY_PORT);
    s.dataPort = Net::ReadPort(Net::ROBOT_DATA_PORT);
    s.screenPort = Net::ReadPort(Net::ROBOT_SCREEN_PORT);
    s.tcpPort = Net::ReadPort(Net::TCP_PORT);
    // The pair is built on the spot because the struct's current filePort is the fallback: a
    // stored 70000 is out of range and leaves 10087 after Load().
    s.filePort = Net::ReadPort({FILE_PORT_KEY, s.filePort});
}

}  // namespace hostactivity
