// Soak: the app's network services under a flood of mixed robot traffic on 127.0.0.1.
//
// The test plays the robot on loopback: it answers the app's discovery broadcast, accepts the
// app's TCP connections (the connection controller's and the diagnostic client's), and then
// sends 100,000 datagrams and stream pieces (valid heartbeat replies, bad checksums, garbage,
// oversize lengths, frames cut short and frames split across segments) to every port the app
// listens on: the reply port, the desktop host's data socket, the screen channel, the diagnostic
// client's port and the robot TCP connection. The flood is bounded in count and in real time.
// Then: every queue fed from the network stayed within its bound and drains, memory settles,
// the link is still up and still understood, and a real command leaves within 0.1 s of the
// hand-driven loop's clock.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <fstream>
#include <random>

#include "connection/ScanningController.h"
#include "connection/UDPMgr.h"
#include "host/CallManager.h"
#include "host/HostSetup.h"
#include "host/RecvDataManager.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/scene/Scene.h"
#include "platform/engine/store/PlayerPrefs.h"
#include "platform/engine/time/Clock.h"
#include "platform/host/DesktopHostActivity.h"
#include "platform/host/HostActivity.h"
#include "platform/host/Net.h"
#include "platform/host/RobotFrames.h"
#include "protocol/FlashMessages.h"
#include "protocol/MessageConf.h"
#include "protocol/MessageController.h"
#include "protocol/NetSettings.h"
#include "shell/Facade.h"
#include "support/TestEnv.h"

namespace {

using hostactivity::BuildRobotFrame;
using hostactivity::Endpoint;
using hostactivity::Socket;
using protocol::NetSettings;
using Bytes = std::vector<uint8_t>;

const uint32_t kLoopback = 0x7F000001u;

Socket Udp() { return std::move(*Socket::BindUdp(kLoopback, 0, false, nullptr)); }

size_t RssBytes() {
    std::ifstream f("/proc/self/statm");
    size_t pages = 0, resident = 0;
    f >> pages >> resident;
    return resident * size_t(::sysconf(_SC_PAGESIZE));
}

// A Cerebo heartbeat reply: running, robot version 1.2, firmware 4.8.1.9, not protected.
Bytes Heartbeat() { return BuildRobotFrame(16, 160, 4, 1, {0, 0x01, 0x02, 4, 8, 1, 9, 0}); }

class NetworkSoakTest : public bbtest::LoopTest {
protected:
    void SetUp() override {
        LoopTest::SetUp();
        discovery = Udp();
        robotData = Udp();
        robotScreen = Udp();
        sender = Udp();
        listener = std::move(*Socket::ListenTcp(kLoopback, 0, nullptr));
        const uint16_t reply = Udp().LocalPort();  // free again at once
        using engine::PlayerPrefs;
        PlayerPrefs::SetString(NetSettings::BROADCAST_ADDRESS_KEY, "127.0.0.1");
        PlayerPrefs::SetInt(NetSettings::BROADCAST_PORT_KEY, discovery.LocalPort());
        PlayerPrefs::SetString(NetSettings::LOCAL_IP_KEY, "127.0.0.1");
        PlayerPrefs::SetInt(NetSettings::REPLY_PORT_KEY, reply);
        PlayerPrefs::SetInt(NetSettings::ROBOT_DATA_PORT_KEY, robotData.LocalPort());
        PlayerPrefs::SetInt(NetSettings::LOCAL_8890_PORT_KEY, 0);
        PlayerPrefs::SetInt(NetSettings::ROBOT_8890_PORT_KEY, robotData.LocalPort());
        PlayerPrefs::SetInt(NetSettings::TCP_PORT_KEY, listener.LocalPort());
        PlayerPrefs::SetInt(NetSettings::LOCAL_SCREEN_PORT_KEY, 0);
        PlayerPrefs::SetInt(NetSettings::ROBOT_SCREEN_PORT_KEY, robotScreen.LocalPort());
        PlayerPrefs::SetString(NetSettings::DIAGNOSTIC_ROBOT_IP_KEY, "127.0.0.1");
        PlayerPrefs::SetInt(connection::UDPMgr::LOCAL_PORT_KEY, 0);

        hostactivity::HostSettings hs;
        hs.robotAddress = "127.0.0.1";
        hs.localAddress = "127.0.0.1";
        hs.broadcastAddress = "127.0.0.1";
        hs.discoveryPort = discovery.LocalPort();
        hs.replyPort = 0;
        hs.dataPort = robotData.LocalPort();
        hs.screenPort = robotScreen.LocalPort();
        hs.tcpPort = listener.LocalPort();
        host = host::HostSetup::InstallDesktopHost(hs);

        auto* go = engine::GameObject::Create("services");
        go->AddComponent<shell::Facade>();
        go->AddComponent<protocol::MessageConf>();
        mc = go->AddComponent<protocol::MessageController>();
        go->AddComponent<host::CallManager>();
        recv = engine::GameObject::Create("RecvDataManager")->AddComponent<host::RecvDataManager>();
        sc = engine::GameObject::Create("ScanningController")->AddComponent<connection::ScanningController>();
        sc->broadcastIntervalMs = 50;
        sc->tcpSendIntervalMs = 50;
        diag = engine::GameObject::Create("UDPMgr")->AddComponent<connection::UDPMgr>();
        diag->receivePauseMs = 1;
        Frames(1);  // the services start; the diagnostic client connects
        diagConn = Accept();
    }

    void TearDown() override {
        engine::Scene::Current().Reset();  // joins every thread of the services
        host::HostSetup::UninstallDesktopHost();
        LoopTest::TearDown();
    }

    std::optional<Socket> Accept() {
        for (int i = 0; i < 200; ++i)
            if (listener.WaitReadable(10) > 0) return listener.Accept(nullptr);
        return std::nullopt;
    }

    // Steps the loop in step with real time until pred() holds or ms pass.
    bool Pump(const std::function<bool()>& pred, int ms = 3000) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            if (pred()) return true;
            Frames(1, 0.005);
            ::usleep(2000);
        }
        return pred();
    }

    // Reads what the robot's data socket got; true when a frame of (first, second) is among it.
    bool RobotGot(uint8_t first, uint8_t second, int waitMs, Endpoint* from = nullptr) {
        bool seen = false;
        while (!seen && robotData.WaitReadable(waitMs) > 0) {
            Endpoint f;
            auto d = robotData.ReceiveFrom(&f);
            if (!d) break;
            if (d->size() >= 12 && (*d)[5] == first && (*d)[6] == second) {
                seen = true;
                if (from) *from = f;
            }
            waitMs = 0;
        }
        return seen;
    }

    Socket discovery, robotData, robotScreen, sender, listener;
    std::optional<Socket> diagConn, robotConn;
    std::shared_ptr<hostactivity::DesktopHostActivity> host;
    protocol::MessageController* mc = nullptr;
    host::RecvDataManager* recv = nullptr;
    connection::ScanningController* sc = nullptr;
    connection::UDPMgr* diag = nullptr;
    int disconnects = 0;
};

TEST_F(NetworkSoakTest, AHundredThousandMixedPiecesLeaveTheQueuesBoundedAndTheLinkWorking) {
    ASSERT_TRUE(diagConn) << "the diagnostic client connects";

    // Connect as the robot: answer the broadcast, take the connection, answer the connect request.
    sc->HotspotUdpConnect();
    ASSERT_GT(sc->ReplyLocalPort(), 0);
    const Endpoint replyPort{kLoopback, uint16_t(sc->ReplyLocalPort())};
    ASSERT_EQ(discovery.WaitReadable(2000), 1);
    ASSERT_TRUE(discovery.ReceiveFrom(nullptr));
    ASSERT_TRUE(sender.SendTo(replyPort, BuildRobotFrame(16, 160, 0, 1, {127, 0, 0, 1, 1})));
    ASSERT_TRUE(Pump([&] { return sc->ip == "127.0.0.1"; }));
    robotConn = Accept();
    ASSERT_TRUE(robotConn);
    const Bytes hb = Heartbeat();
    ASSERT_TRUE(robotConn->SendAll(hb.data(), hb.size(), 1000));
    ASSERT_TRUE(Pump([&] { return sc->connected() && recv->IsConnected(); }));
    recv->scanningResultHandler.Add([&](bool up) { disconnects += up ? 0 : 1; });

    // The screen channel and the host's data socket (opened by the first command).
    recv->Platform2Holm_OnGetIp("127.0.0.1");
    mc->InitScreen();
    ASSERT_GT(mc->ScreenLocalPort(), 0);
    mc->Send(std::make_shared<protocol::GetSTM32VersionRequest>());
    Endpoint hostData;
    ASSERT_TRUE(RobotGot(17, 6, 2000, &hostData));
    ASSERT_EQ(hostData.port, host->DataLocalPort());
    const Endpoint screenPort{kLoopback, uint16_t(mc->ScreenLocalPort())};
    const Endpoint diagPort{kLoopback, uint16_t(diag->LocalPort())};
    ASSERT_GT(diagPort.port, 0);

    Frames(10);
    const size_t rssBefore = RssBytes();

    std::mt19937 rng(2026);
    auto piece = [&](int kind) -> Bytes {
        switch (kind) {
            case 0: return Heartbeat();
            case 1: {
                Bytes f = Heartbeat();
                f.back() ^= 0xFF;  // bad checksum
                return f;
            }
            case 2: {
                Bytes g(1 + rng() % 64);
                for (auto& b : g) b = uint8_t(rng());
                return g;
            }
            case 3: {
                Bytes o = {0xAA, 0x55, 0xFF, uint8_t(0xF0 + rng() % 16), 16, 160, 4};
                o.resize(24, 0x11);  // an oversize length
                return o;
            }
            default: {
                Bytes f = Heartbeat();
                f.resize(1 + rng() % (f.size() - 1));  // cut short
                return f;
            }
        }
    };

    constexpr int kTotal = 100000;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    size_t maxReceive = 0, maxHost = 0, maxTcp = 0;
    int sent = 0;
    for (; sent < kTotal && std::chrono::steady_clock::now() < deadline; ++sent) {
        const int kind = int(rng() % 5);
        switch (sent % 10) {
            case 0:
            case 1:
            case 2: sender.SendTo(replyPort, piece(kind)); break;
            case 3:
            case 4:
            case 5: robotData.SendTo(hostData, piece(kind)); break;
            case 6: robotScreen.SendTo(screenPort, piece(2)); break;
            case 7: sender.SendTo(diagPort, piece(kind)); break;
            default: {
                // On the stream: a piece, then a whole heartbeat split across two segments.
                Bytes s = piece(kind);
                const Bytes h = Heartbeat();
                s.insert(s.end(), h.begin(), h.end());
                const size_t cut = s.size() - 1 - rng() % (h.size() - 1);
                ASSERT_TRUE(robotConn->SendAll(s.data(), cut, 1000));
                ASSERT_TRUE(robotConn->SendAll(s.data() + cut, s.size() - cut, 1000));
            }
        }
        if (sent % 2000 == 1999) {  // a slow frame loop: the flood outruns it
            maxReceive = std::max(maxReceive, mc->ReceiveQueueCount());
            maxHost = std::max(maxHost, hostactivity::HostMessages::PendingCount());
            maxTcp = std::max(maxTcp, sc->TcpQueueCount());
            Frames(1, 0.02);
        }
    }
    EXPECT_EQ(sent, kTotal) << "the flood ran out of time";

    // Let what is in flight arrive, then let the loop take it (a second of frames at 60 fps).
    Pump([] { return false; }, 600);
    Frames(60, 1.0 / 60);
    maxReceive = std::max(maxReceive, mc->ReceiveQueueCount());
    maxHost = std::max(maxHost, hostactivity::HostMessages::PendingCount());
    maxTcp = std::max(maxTcp, sc->TcpQueueCount());
    EXPECT_LE(maxReceive, protocol::MessageController::MAX_RECEIVE_QUEUE);
    EXPECT_LE(maxHost, hostactivity::HostMessages::MAX_PENDING_DATA + 8);
    EXPECT_LE(maxTcp, 2u) << "at most one heartbeat request waits (and the frame being sent)";
    EXPECT_GT(mc->ReceiveDropped() + hostactivity::HostMessages::DroppedCount(), 0u) << "the flood did fill the queues";

    // Memory settles: the queues drain and the process is not left holding the flood.
    Frames(120, 1.0 / 60);
    EXPECT_EQ(mc->ReceiveQueueCount(), 0u);
    EXPECT_EQ(hostactivity::HostMessages::PendingCount(), 0u);
    const size_t rssAfter = RssBytes();
    EXPECT_LT(rssAfter, rssBefore + 16 * 1024 * 1024) << "before " << rssBefore << ", after " << rssAfter;
    std::printf("[ soak ] %d pieces; queue peaks: receive %zu, host data %zu, tcp %zu; dropped: receive %llu, host "
                "data %llu; RSS %+.1f MB\n",
                sent, maxReceive, maxHost, maxTcp, (unsigned long long)mc->ReceiveDropped(),
                (unsigned long long)hostactivity::HostMessages::DroppedCount(),
                (double(rssAfter) - double(rssBefore)) / (1024.0 * 1024.0));

    // The link is up and still understood: a reply on the stream is read and published.
    EXPECT_TRUE(sc->connected());
    EXPECT_EQ(disconnects, 0);
    int versions = 0;
    shell::Facade::Instance()->RegisterObserver("GetSTM32VersionResponse",
                                                shell::NotifyHandler([&](const shell::INotificationPtr&) {
                                                    ++versions;
                                                    return true;
                                                }));
    const Bytes v = BuildRobotFrame(16, 240, 6, 1, {4, 8, 1, 9});
    ASSERT_TRUE(robotConn->SendAll(v.data(), v.size(), 1000));
    EXPECT_TRUE(Pump([&] { return versions == 1; }, 2000));

    // A real command leaves within 0.1 s of the loop's clock.
    while (RobotGot(17, 6, 0)) {
    }
    const double t0 = engine::Time::time();
    mc->Send(std::make_shared<protocol::GetSTM32VersionRequest>());
    double leftAt = -1;
    for (int i = 0; i < 10 && leftAt < 0; ++i) {
        if (RobotGot(17, 6, 20)) leftAt = engine::Time::time();
        else Frames(1, 0.02);
    }
    ASSERT_GE(leftAt, 0) << "the command never left";
    EXPECT_LE(leftAt - t0, 0.1);
}

}  // namespace
