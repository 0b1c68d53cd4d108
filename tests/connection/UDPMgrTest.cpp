/*
 * Runs the UDP manager against real loopback sockets, with a UDP socket and a TCP listener playing
 * the robot. The fixture stores their ports in the preferences before a manager exists, because
 * the manager takes its settings from there when it starts. What the manager sends is read from
 * the robot's sockets, and what it receives comes back as Base64 through the host data receiver.
 * Frames are stepped by hand and each wait has a limit, so a missing message fails a test instead
 * of hanging it.
 */
#include <gtest/gtest.h>

#include <thread>

#include "connection/UDPMgr.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/scene/Scene.h"
#include "platform/engine/store/PlayerPrefs.h"
#include "platform/host/Base64.h"
#include "platform/host/Net.h"
#include "protocol/NetSettings.h"
#include "support/LogCapture.h"
#include "support/TestEnv.h"

namespace {
using connection::UDPMgr;
using protocol::Bytes;
using protocol::NetSettings;

// Gives two upper-case digits per byte with single spaces between, so {0x0A, 0xFF} becomes "0A FF"
// and no bytes give an empty string.
std::string Hex(const Bytes& b) {
    std::string s;
    char buf[4];
    for (size_t i = 0; i < b.size(); ++i) {
        std::snprintf(buf, sizeof buf, "%02X", b[i]);
        if (i) s += ' ';
        s += buf;
    }
    return s;
}

// The two 22-byte frames differ only in the sixth byte (A0 or 00) and the last (D2 or 32).
TEST(UDPMgrFrames, FixedFramesAreByteExact) {
    EXPECT_EQ(Hex(UDPMgr::StartFrame()), "AA 55 00 12 1B A0 04 00 00 00 00 00 00 00 00 00 00 00 00 00 02 D2");
    EXPECT_EQ(Hex(UDPMgr::KeepAliveFrame()), "AA 55 00 12 1B 00 04 00 00 00 00 00 00 00 00 00 00 00 00 00 02 32");
}

class UDPMgrTest : public bbtest::LoopTest {
protected:
    void SetUp() override {
        LoopTest::SetUp();
        const uint32_t lo = *hostactivity::ParseIPv4("127.0.0.1");
        robotUdp = *hostactivity::Socket::BindUdp(lo, 0, false, nullptr);
        robotTcp = *hostactivity::Socket::ListenTcp(lo, 0, nullptr);
        engine::PlayerPrefs::SetString(NetSettings::DIAGNOSTIC_ROBOT_IP_KEY, "127.0.0.1");
        engine::PlayerPrefs::SetInt(NetSettings::ROBOT_DATA_PORT_KEY, robotUdp.LocalPort());
        engine::PlayerPrefs::SetInt(NetSettings::TCP_PORT_KEY, robotTcp.LocalPort());
        // With 0 the system picks the manager's port, so tests must ask LocalPort() for the real
        // one.
        engine::PlayerPrefs::SetInt(UDPMgr::LOCAL_PORT_KEY, 0);
        UDPMgr::SetHostDataReceiver([this](const std::string& b64) { received.push_back(b64); });
    }
    void TearDown() override {
        // The scene is reset before the receiver is cleared, as the receiver writes into this
        // fixture's list.
        engine::Scene::Current().Reset();
        UDPMgr::SetHostDataReceiver({});
        LoopTest::TearDown();
    }
    // Runs a frame, then sleeps 5 ms, for at most ms / 5 rounds: 400 for the default. Running out
    // of time is not reported, so callers check the result themselves.
    void PumpUntil(const std::function<bool()>& pred, int ms = 2000) {
        for (int i = 0; i < ms / 5 && !pred(); ++i) {
            Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    hostactivity::Socket robotUdp, robotTcp;
    std::vector<std::string> received;
};

TEST_F(UDPMgrTest, StartFrameThenKeepAlivesAndDatagramsPassedOnExceptHeartbeats) {
    bbtest::LogCapture cap;
    auto* mgr = engine::GameObject::Create("udp")->AddComponent<UDPMgr>();
    // Set before the first frame, in which the manager starts.
    mgr->keepAliveIntervalMs = 30;
    mgr->receivePauseMs = 5;
    Frames(1);  // Start
    ASSERT_GT(mgr->LocalPort(), 0);
    EXPECT_TRUE(cap.Contains("CreateSocket successful"));

    hostactivity::Endpoint from;
    std::optional<hostactivity::Socket> peer;
    // No frames run in this loop or the next, so connecting and sending keep-alives must not
    // depend on the frame loop.
    for (int i = 0; i < 100 && !peer; ++i)
        if (robotTcp.WaitReadable(20) > 0) peer = robotTcp.Accept(&from);
    ASSERT_TRUE(peer);
    Bytes got;
    // TCP may split or join frames, so bytes are gathered until three frames of 22 are in.
    for (int i = 0; i < 100 && got.size() < 66; ++i)
        if (peer->WaitReadable(20) > 0)
            if (auto d = peer->Receive(); d && !d->empty()) got.insert(got.end(), d->begin(), d->end());
    ASSERT_GE(got.size(), 66u);
    EXPECT_EQ(Bytes(got.begin(), got.begin() + 22), UDPMgr::StartFrame());
    EXPECT_EQ(Bytes(got.begin() + 22, got.begin() + 44), UDPMgr::KeepAliveFrame());
    EXPECT_EQ(Bytes(got.begin() + 44, got.begin() + 66), UDPMgr::KeepAliveFrame());

    hostactivity::Endpoint to{*hostactivity::ParseIPv4("127.0.0.1"), static_cast<uint16_t>(mgr->LocalPort())};
    Bytes heartbeat = UDPMgr::StartFrame();  // bytes 5, 6 = A0 04
    Bytes data{0xAA, 0x55, 0x00, 0x08, 0x10, 0xF0, 0x06, 0, 0, 0, 1, 0};
    ASSERT_TRUE(robotUdp.SendTo(to, heartbeat));
    ASSERT_TRUE(robotUdp.SendTo(to, data));
    // Too short to have bytes 5 and 6, yet it must still be passed on.
    ASSERT_TRUE(robotUdp.SendTo(to, Bytes{1, 2}));
    PumpUntil([&] { return received.size() >= 2; });
    // The condition is never true, so this pumps for about 100 ms more, giving a wrongly forwarded
    // heartbeat time to show up as a third entry.
    PumpUntil([] { return false; }, 100);
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0], hostactivity::Base64::Encode(data));
    EXPECT_EQ(received[1], hostactivity::Base64::Encode(Bytes{1, 2}));
    // The heartbeat is still logged, although the receiver never gets it.
    EXPECT_TRUE(cap.Contains("返回数据:AA,55,00,12,1B,A0,04,"));

    // A datagram may be dropped on a loaded machine (the loopback's buffers are shared with every
    // test running beside this one): sent again, at most five times a second apart.
    bool arrived = false;
    for (int attempt = 0; attempt < 5 && !arrived; ++attempt) {
        mgr->SendData(Bytes{9, 8});
        arrived = robotUdp.WaitReadable(1000) > 0;
    }
    ASSERT_TRUE(arrived);
    EXPECT_EQ(*robotUdp.ReceiveFrom(nullptr), (Bytes{9, 8}));
    mgr->CloseSocket();
    EXPECT_EQ(mgr->LocalPort(), 0);
}

TEST_F(UDPMgrTest, MissingAddressOrPortAndAbsentRobot) {
    bbtest::LogCapture cap;
    engine::PlayerPrefs::SetInt(NetSettings::TCP_PORT_KEY, 1);  // nothing listens there
    auto* mgr = engine::GameObject::Create("udp")->AddComponent<UDPMgr>();
    mgr->CreateSocket("", 9);
    mgr->CreateSocket("127.0.0.1", 0);
    // An empty address and a port of 0 are each refused with one log line.
    EXPECT_EQ(cap.Count("ip or port is null , CreateSocket failed"), 2);
    mgr->CreateSocket("127.0.0.1", robotUdp.LocalPort());
    // The UDP port is valid here, so only the TCP connection to port 1 can fail.
    PumpUntil([&] { return cap.Contains("Fail to connect server"); });
    EXPECT_TRUE(cap.Contains("Fail to connect server"));
    EXPECT_GT(mgr->LocalPort(), 0) << "the UDP side keeps running";
}

}  // namespace
