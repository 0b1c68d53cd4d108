// Run-only settings over the persisted store.
#include <gtest/gtest.h>

#include "app/RunSettings.h"
#include "platform/engine/store/PlayerPrefs.h"
#include "protocol/NetSettings.h"
#include "support/TestEnv.h"

namespace {

// Checks that settings installed for one run hide the stored preferences without changing them.
// The test stores a broadcast address and a port, lays run-only values over them and reads the
// result through NetSettings and PlayerPrefs. It then uninstalls the layer and expects the stored
// values back. TearDown uninstalls again before the base class cleans up, so a test that ends
// early leaves no overrides for the next one.
class RunSettingsTest : public bbtest::LoopTest {
protected:
    void TearDown() override {
        app::RunSettings::Uninstall();
        LoopTest::TearDown();
    }
};

TEST_F(RunSettingsTest, HoldForTheRunOnly) {
    engine::PlayerPrefs::SetString(protocol::NetSettings::BROADCAST_ADDRESS_KEY, "127.1.2.255");
    engine::PlayerPrefs::SetInt(protocol::NetSettings::TCP_PORT_KEY, 10086);
    auto run = app::RunSettings::Install();
    run->PointAtRobot("127.0.0.1");
    // Overrides are given as text, yet this one must read back through TcpPort() as the integer
    // 4321.
    run->Override(protocol::NetSettings::TCP_PORT_KEY, "4321");
    run->Override("some_text", "12ab");
    EXPECT_EQ(protocol::NetSettings::BroadcastAddress(), "127.0.0.1");
    EXPECT_EQ(protocol::NetSettings::LocalIp(), "127.0.0.1");
    EXPECT_EQ(engine::PlayerPrefs::GetString("host_robot_address"), "127.0.0.1");
    EXPECT_EQ(protocol::NetSettings::TcpPort(), 4321);
    EXPECT_EQ(engine::PlayerPrefs::GetString("some_text"), "12ab");
    engine::PlayerPrefs::SetInt(protocol::NetSettings::TCP_PORT_KEY, 5555);  // stays in memory
    engine::PlayerPrefs::SetString("other", "kept");                      // reaches the store
    EXPECT_EQ(protocol::NetSettings::TcpPort(), 5555);
    EXPECT_EQ(app::RunSettings::Install(), run);

    app::RunSettings::Uninstall();
    EXPECT_EQ(protocol::NetSettings::BroadcastAddress(), "127.1.2.255");
    EXPECT_EQ(protocol::NetSettings::TcpPort(), 10086);
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("host_robot_address"));
    EXPECT_EQ(engine::PlayerPrefs::GetString("other"), "kept");
}

}  // namespace
