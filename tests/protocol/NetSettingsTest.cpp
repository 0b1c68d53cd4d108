/*
 * Checks that two separate readers of the stored network settings, HostSettings and NetSettings,
 * agree on keys, defaults and the treatment of impossible port numbers. One table pairs each
 * preference key with a member pointer on the host side and a static getter on the app side, so
 * both tests walk the same rows. Values go in through PlayerPrefs first and are read afterwards,
 * because HostSettings::Load hands back an object that holds what it found.
 */
#include "protocol/NetSettings.h"

#include <gtest/gtest.h>

#include "platform/engine/store/PlayerPrefs.h"
#include "platform/host/HostSettings.h"
#include "support/TestEnv.h"

namespace {
using hostactivity::HostSettings;
using protocol::NetSettings;

class NetSettingsTest : public bbtest::LoopTest {};

// The ports both the host activity and the app's connection controller read.
struct SharedPort {
    const char* key;
    int standard;
    // A pointer to member, so the same row can be applied with .* to a default-built, a loaded or
    // a changed HostSettings.
    int HostSettings::*host;
    int (*app)();
};

const SharedPort kShared[] = {
    {"net_port_broadcast", 7777, &HostSettings::discoveryPort, &NetSettings::BroadcastPort},
    {"net_port_reply", 9999, &HostSettings::replyPort, &NetSettings::ReplyPort},
    {"net_port_robot_data", 9999, &HostSettings::dataPort, &NetSettings::RobotDataPort},
    {"net_port_robot_screen", 8686, &HostSettings::screenPort, &NetSettings::RobotScreenPort},
    {"net_port_tcp", 10086, &HostSettings::tcpPort, &NetSettings::TcpPort},
};

TEST_F(NetSettingsTest, HostAndAppReadTheSameKeysAndDefaults) {
    for (const auto& p : kShared) {
        SCOPED_TRACE(p.key);
        EXPECT_EQ(HostSettings().*p.host, p.standard);
        EXPECT_EQ(HostSettings::Load().*p.host, p.standard);
        EXPECT_EQ(p.app(), p.standard);
    }
    EXPECT_EQ(HostSettings::Load().broadcastAddress, "255.255.255.255");
    EXPECT_EQ(NetSettings::BroadcastAddress(), "255.255.255.255");

    // The rows get 40001 to 40005. Distinct numbers matter because the reply and data ports share
    // the default 9999, so the checks above could not tell whether one was read through the
    // other's key.
    int value = 40000;
    for (const auto& p : kShared) engine::PlayerPrefs::SetInt(p.key, ++value);
    engine::PlayerPrefs::SetString("net_broadcast_address", "127.0.0.1");
    engine::PlayerPrefs::SetString("net_local_ip", "127.0.0.2");
    const HostSettings host = HostSettings::Load();
    value = 40000;
    for (const auto& p : kShared) {
        SCOPED_TRACE(p.key);
        ++value;
        EXPECT_EQ(host.*p.host, value);
        EXPECT_EQ(p.app(), value);
    }
    EXPECT_EQ(host.broadcastAddress, "127.0.0.1");
    EXPECT_EQ(NetSettings::BroadcastAddress(), "127.0.0.1");
    EXPECT_EQ(host.localAddress, "127.0.0.2");
    EXPECT_EQ(NetSettings::LocalIp(), "127.0.0.2");
}

TEST_F(NetSettingsTest, AStoredNumberThatIsNoPortKeepsTheStandardOne) {
    // -1 and 65536 sit just outside the 16-bit port range, and 1 << 30 lies far beyond it.
    for (int bad : {-1, 65536, 1 << 30}) {
        SCOPED_TRACE(bad);
        for (const auto& p : kShared) engine::PlayerPrefs::SetInt(p.key, bad);
        engine::PlayerPrefs::SetInt("host_file_port", bad);
        const HostSettings host = HostSettings::Load();
        for (const auto& p : kShared) {
            EXPECT_EQ(host.*p.host, p.standard) << p.key;
            EXPECT_EQ(p.app(), p.standard) << p.key;
        }
        EXPECT_EQ(host.filePort, 10087);
    }
}

}  // namespace
