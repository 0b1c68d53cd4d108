/*
 * Runs ScanningController against a robot on loopback, from UDP discovery through the TCP
 * connection to the heartbeats that keep it connected. Ports and addresses travel through
 * PlayerPrefs, so a fixture must store them before an attempt starts. The controller's threads do
 * the socket work while its replies and timeouts are handled as frames run; tests therefore pump
 * frames and real time together, or frames alone when only a timeout matters. One fixture uses the
 * simulated robot, a second one plays the TCP peer itself to control how bytes are cut, and the
 * last group checks stored networks and passwords.
 */
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include "connection/ScanningController.h"
#include "host/RecvDataManager.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/scene/Scene.h"
#include "platform/engine/store/CredentialStore.h"
#include "platform/engine/store/PlayerPrefs.h"
#include "platform/engine/time/Clock.h"
#include "platform/host/DesktopHostActivity.h"
#include "platform/host/Net.h"
#include "protocol/MessageConf.h"
#include "protocol/MessageController.h"
#include "protocol/MessageItem.h"
#include "protocol/Messages.h"
#include "protocol/NetSettings.h"
#include "shell/Facade.h"
#include "shell/Notification.h"
#include "sim/VirtualRobot.h"
#include "support/LogCapture.h"
#include "support/TestEnv.h"

namespace {
using connection::ScanningController;
using protocol::Bytes;
using protocol::NetSettings;

// The count includes "." and "..", and for /proc/self/fd also the descriptor opendir holds
// meanwhile. These extras are the same each time, so compare two counts and don't read one as an
// absolute number. A directory that can't be opened gives 0.
int CountEntries(const char* dir) {
    int n = 0;
    if (DIR* d = ::opendir(dir)) {
        while (::readdir(d)) ++n;
        ::closedir(d);
    }
    return n;
}

// A joined thread can still be listed under /proc for a moment: the kernel wakes the joiner
// before it removes the task. Waits (at most two seconds) for the count to come down.
int TaskCountSettledAt(int most) {
    int n = CountEntries("/proc/self/task");
    for (int i = 0; i < 200 && n > most; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        n = CountEntries("/proc/self/task");
    }
    // The last count is returned even when it never came down, so the caller's expectation fails
    // with the real number.
    return n;
}

// Binding to port 0 lets the system choose, and the socket closes on return, so the number is free
// for the controller to bind. Returns 0 if the bind fails.
uint16_t FreeUdpPort() {
    auto s = hostactivity::Socket::BindUdp(*hostactivity::ParseIPv4("127.0.0.1"), 0, false, nullptr);
    return s ? s->LocalPort() : 0;
}

// Common ground for the scanning tests: settings that keep all traffic on loopback, a credential
// store in a temporary directory, a controller with shortened intervals, and a list of the
// connection results it reports.
class ScanningTest : public bbtest::LoopTest {
protected:
    void SetUp() override {
        LoopTest::SetUp();
        creds = std::make_unique<bbtest::TempDir>("bbcred");
        engine::CredentialStore::SetStore(
            std::make_shared<engine::FileCredentialStore>((creds->path() / "credentials").string()));
        engine::PlayerPrefs::SetString(NetSettings::BROADCAST_ADDRESS_KEY, "127.0.0.1");
        engine::PlayerPrefs::SetString(NetSettings::LOCAL_IP_KEY, "127.0.0.1");
        engine::PlayerPrefs::SetInt(NetSettings::LOCAL_8890_PORT_KEY, 0);
        // The reporter is static and captures this fixture, which is why TearDown must clear it
        // before the fixture is gone.
        ScanningController::SetConnectResultReporter([this](const std::string& r) { reports.push_back(r); });
        auto* go = engine::GameObject::Create("services");
        go->AddComponent<shell::Facade>();
        go->AddComponent<protocol::MessageConf>();
        go->AddComponent<protocol::MessageController>();
        sc = go->AddComponent<ScanningController>();
        sc->broadcastIntervalMs = 100;
        sc->tcpSendIntervalMs = 20;
        Frames(1);  // Start: the handlers are registered
    }
    void TearDown() override {
        engine::Scene::Current().Reset();  // joins the controller's threads
        // The robot outlives the controller's threads, so none of them loses its peer halfway
        // through the teardown.
        robot.reset();
        ScanningController::SetConnectResultReporter({});
        ScanningController::SetAppVersionProvider({});
        engine::CredentialStore::SetStore(nullptr);
        LoopTest::TearDown();
    }

    // A virtual robot on loopback whose replies reach the controller's reply port.
    sim::VirtualRobot& StartRobot(sim::RobotKind kind) {
        // The reply port is needed by both sides, so it is picked first: the controller reads it
        // from the settings and the robot from its config. The robot's own ports are 0 in the
        // config and known only after Start, so they are stored last.
        uint16_t reply = FreeUdpPort();
        engine::PlayerPrefs::SetInt(NetSettings::REPLY_PORT_KEY, reply);
        sim::RobotConfig cfg;
        cfg.kind = kind;
        cfg.discoveryPort = cfg.tcpPort = cfg.dataPort = cfg.filePort = 0;
        cfg.replyPort = reply;
        // A second call replaces the robot, and any reference returned earlier is then dangling.
        robot = std::make_unique<sim::VirtualRobot>(cfg);
        std::string why;
        EXPECT_TRUE(robot->Start(&why)) << why;
        engine::PlayerPrefs::SetInt(NetSettings::BROADCAST_PORT_KEY, robot->ports().discovery);
        engine::PlayerPrefs::SetInt(NetSettings::TCP_PORT_KEY, robot->ports().tcp);
        engine::PlayerPrefs::SetInt(NetSettings::ROBOT_DATA_PORT_KEY, robot->ports().data);
        return *robot;
    }

    // Runs the loop roughly in step with real time until pred() holds or ms pass.
    bool Pump(const std::function<bool()>& pred, int ms = 3000) {
        // The deadline is in real time. Each round adds 5 ms to the loop's clock and sleeps 5 ms,
        // so socket threads get to run and loop timeouts pass at about their true rate. A pred
        // that is always false makes this a plain wait.
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            if (pred()) return true;
            Frames(1, 0.005);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return pred();
    }
    int Count(const std::string& r) const { return static_cast<int>(std::count(reports.begin(), reports.end(), r)); }

    std::unique_ptr<bbtest::TempDir> creds;
    std::unique_ptr<sim::VirtualRobot> robot;
    ScanningController* sc = nullptr;
    std::vector<std::string> reports;
};

TEST_F(ScanningTest, HotspotAttemptConnects) {
    auto& r = StartRobot(sim::RobotKind::Cerebo);
    bbtest::LogCapture cap;
    sc->HotspotUdpConnect();
    ASSERT_TRUE(Pump([&] { return sc->connected(); }));
    // Several answered heartbeats show that the exchange keeps going after the first one has set
    // connected.
    EXPECT_TRUE(Pump([&] { return r.HeartbeatsAnswered() >= 3; }));
    EXPECT_EQ(Count("Connect"), 1);
    EXPECT_EQ(sc->ip, "127.0.0.1");
    EXPECT_EQ(protocol::MessageConf::machineType(), 16);
    EXPECT_TRUE(cap.Contains("发送 SendTCP10086ConnectRequest 一次！"));
    EXPECT_TRUE(cap.Contains("收到心跳，STM32:"));
    // Bytes three and four are the length: hexadecimal 12 is 18, for a body of 10 bytes. The
    // hotspot request below has no body and a length of 8. The last two bytes quoted are the code
    // pair.
    EXPECT_TRUE(cap.Contains("Cerebo发送心跳:AA,55,00,12,10,00,04"));
    EXPECT_TRUE(cap.Contains("HotspotRequest:AA,55,00,08,10,00,00"));
}

TEST_F(ScanningTest, CereboWifiAttemptConnectsAndNeverLogsThePassword) {
    StartRobot(sim::RobotKind::Cerebo);
    // The network is set before its password, because the password is stored under the current
    // network's name and is dropped when there is none.
    sc->SetSsid("homenet");
    sc->SetSsidPassword("s3cret-pw");
    bbtest::LogCapture cap;
    sc->WIFIUdpConnect();
    ASSERT_TRUE(Pump([&] { return sc->connected(); }));
    EXPECT_EQ(Count("Connect"), 1);
    EXPECT_FALSE(cap.Contains("s3cret-pw"));
    // Hex of the password's bytes ("73,33,63") is not logged either.
    EXPECT_FALSE(cap.Contains("73,33,63,72,65,74"));
    // The robot's record proves that the request with the code pair (0, 1) was really sent.
    // Without it the missing password in the log would prove little.
    auto frames = robot->Received();
    bool sawWifi = false;
    for (auto& f : frames)
        if (f.first == 0 && f.second == 1) sawWifi = true;
    EXPECT_TRUE(sawWifi);
}

TEST_F(ScanningTest, CeridaWifiAttemptConnects) {
    StartRobot(sim::RobotKind::Cerida);
    // The version string travels as four bytes, 1, 2, 3 and 4, which the heartbeat check below
    // looks for.
    ScanningController::SetAppVersionProvider([] { return std::string("1.2.3.4"); });
    sc->appType = 3;
    bbtest::LogCapture cap;
    sc->CeridaWIFIUdpConnect();
    ASSERT_TRUE(Pump([&] { return sc->connected(); }));
    EXPECT_EQ(Count("Connect"), 1);
    // The last byte of 127.0.0.1.
    EXPECT_EQ(sc->ipEndPosition, 1);
    // The heartbeats carry appType, the app version, platform 02, the robot's last address byte,
    // the heartbeat index and operation 01.
    int heartbeats = 0;
    for (const auto& f : robot->Received()) {
        // Other frames, such as the discovery and connect requests, are in the record too; only
        // the code pair (0, 7) is a heartbeat.
        if (f.first != 0 || f.second != 7) continue;
        ++heartbeats;
        ASSERT_EQ(f.body.size(), 13u);
        // The first eleven bytes are fixed: app type 3, version 1 2 3 4, four zeros, platform 2
        // and address byte 1. Byte 11 is the heartbeat index, which changes from one to the next
        // and so is left out.
        EXPECT_EQ(Bytes(f.body.begin(), f.body.begin() + 11), (Bytes{3, 1, 2, 3, 4, 0, 0, 0, 0, 2, 1}));
        EXPECT_EQ(f.body[12], 1);
    }
    EXPECT_GE(heartbeats, 1);
    EXPECT_TRUE(cap.Contains("CeridaWIFIRequest:AA,55,00,0C,10,00,05,00,00,00"));
    EXPECT_TRUE(cap.Contains("Ceridaip:127.0.0.1"));
    EXPECT_TRUE(cap.Contains("Cerida发送心跳:"));
}

TEST_F(ScanningTest, TheFoundRobotBecomesTheDesktopHostsRobot) {
    // File transfers go through the desktop host, which must follow the robot a scan found.
    for (auto kind : {sim::RobotKind::Cerebo, sim::RobotKind::Cerida}) {
        SCOPED_TRACE(kind == sim::RobotKind::Cerebo ? "cerebo" : "cerida");
        hostactivity::HostSettings hs;
        hs.robotAddress = "127.0.0.9";
        hs.broadcastAddress = "127.0.0.1";
        auto host = hostactivity::DesktopHostActivity::Install(hs);
        StartRobot(kind);
        if (kind == sim::RobotKind::Cerebo)
            sc->HotspotUdpConnect();
        else
            sc->CeridaWIFIUdpConnect();
        EXPECT_TRUE(Pump([&] { return host->RobotAddress() == "127.0.0.1"; })) << host->RobotAddress();
        EXPECT_TRUE(Pump([&] { return sc->connected(); }));
        hostactivity::DesktopHostActivity::Uninstall();
        // Connected would otherwise still be true from the first kind, and the wait in the second
        // round would pass without any connection.
        sc->SetConnected(false);
    }
}

TEST_F(ScanningTest, ReplyAfterTheSecondBroadcastStopsTheBroadcasts) {
    auto& r = StartRobot(sim::RobotKind::Cerebo);
    // Broadcasts go out at about 0 and 200 ms, the reply comes at about 300 ms, and the third
    // would be due at 400 ms. The upper bound of 3 leaves room for one that slips out on a slow
    // machine.
    sc->broadcastIntervalMs = 200;
    r.SetReplyDelay(0.3);
    sc->HotspotUdpConnect();
    ASSERT_TRUE(Pump([&] { return sc->broadcastReceived(); }));
    // Long enough for three more broadcasts, had the reply not stopped them.
    Pump([] { return false; }, 700);
    EXPECT_GE(sc->BroadcastsSent(), 2);
    EXPECT_LE(sc->BroadcastsSent(), 3);
}

TEST_F(ScanningTest, NoReplyMeansFiveBroadcasts) {
    auto& r = StartRobot(sim::RobotKind::Cerida);  // a Cerida robot ignores hotspot requests? no: answers
    // Stopped only after StartRobot has stored its ports, so the broadcasts have a destination but
    // nobody answers.
    r.Stop();
    sc->broadcastIntervalMs = 20;
    sc->HotspotUdpConnect();
    // Five broadcasts 20 ms apart need about 100 ms; the rest of the 300 ms would show a sixth.
    Pump([] { return false; }, 300);
    EXPECT_EQ(sc->BroadcastsSent(), 5);
    EXPECT_GT(sc->ReplyLocalPort(), 0) << "the listener stays open";
}

TEST_F(ScanningTest, RefusedReplyLogsAndLeavesConnectedUnchanged) {
    auto& r = StartRobot(sim::RobotKind::Cerebo);
    r.SetRefuse(true);
    bbtest::LogCapture cap;
    sc->HotspotUdpConnect();
    ASSERT_TRUE(Pump([&] { return cap.Contains("请勿重复连接机器人！"); }));
    // Extra time in which a connection made in spite of the refusal would show up.
    Pump([] { return false; }, 200);
    EXPECT_FALSE(sc->connected());
    EXPECT_TRUE(reports.empty());
    // The refusal comes in the discovery reply, so the attempt ends before any TCP connection is
    // opened.
    EXPECT_EQ(r.ConnectionsAccepted(), 0);
}

// Discovery replies come from any sender; once a reply names the robot, the reply port passes on
// only datagrams from the robot's address.
TEST_F(ScanningTest, ReplyPortTakesOnlyTheRobotOnceItIsKnown) {
    StartRobot(sim::RobotKind::Cerebo).Stop();  // nobody answers the broadcasts
    std::vector<Bytes> versions;
    shell::Facade::Instance()->RegisterObserver(
        "GetSTM32VersionResponse", shell::NotifyHandler([&](const shell::INotificationPtr& n) {
            auto v = std::dynamic_pointer_cast<protocol::GetSTM32VersionResponse>(n->Body());
            versions.push_back(v ? v->STM32Version : Bytes{});
            return true;
        }));
    // A message whose body is the given bytes as they are, so that MessageItem can frame content
    // of the test's choosing.
    struct Raw : protocol::MessageBase {
        Bytes b;
        void Parse2Bytes() override { dataBytes = b; }
    };
    auto frame = [](uint8_t first, uint8_t second, Bytes body) {
        auto m = std::make_shared<Raw>();
        m->b = std::move(body);
        return protocol::MessageItem(m, first, second).messageItemBytes;
    };
    auto from = [](const char* address) {
        return *hostactivity::Socket::BindUdp(*hostactivity::ParseIPv4(address), 0, false, nullptr);
    };
    hostactivity::Socket stranger = from("127.0.0.2"), robotSide = from("127.0.0.1");
    sc->HotspotUdpConnect();
    ASSERT_GT(sc->ReplyLocalPort(), 0);
    const hostactivity::Endpoint replyPort{*hostactivity::ParseIPv4("127.0.0.1"), static_cast<uint16_t>(sc->ReplyLocalPort())};

    // The code pair (240, 6) is published as GetSTM32VersionResponse, so the observer above sees
    // each datagram that is let through.
    ASSERT_TRUE(stranger.SendTo(replyPort, frame(240, 6, {1, 1, 1, 1})));
    ASSERT_TRUE(Pump([&] { return versions.size() == 1; })) << "before the robot is known: any sender";
    // A connectable reply naming 127.0.0.1 (from another sender; discovery replies may).
    ASSERT_TRUE(stranger.SendTo(replyPort, frame(160, 0, {127, 0, 0, 1, 1})));
    ASSERT_TRUE(Pump([&] { return sc->ip == "127.0.0.1"; }));

    // The stranger sends first. By the time the robot's frame has arrived, the stranger's would
    // normally have arrived too, so its absence means it was dropped.
    ASSERT_TRUE(stranger.SendTo(replyPort, frame(240, 6, {2, 2, 2, 2})));
    ASSERT_TRUE(robotSide.SendTo(replyPort, frame(240, 6, {3, 3, 3, 3})));
    ASSERT_TRUE(Pump([&] { return versions.size() >= 2; }));
    Pump([] { return false; }, 100);
    ASSERT_EQ(versions.size(), 2u);
    EXPECT_EQ(versions[1], (Bytes{3, 3, 3, 3}));
}

TEST_F(ScanningTest, SilentRobotGivesOneDisconnectAfterEightSeconds) {
    auto& r = StartRobot(sim::RobotKind::Cerebo);
    sc->HotspotUdpConnect();
    ASSERT_TRUE(Pump([&] { return sc->connected(); }));
    r.SetSilent(true);
    Pump([] { return false; }, 300);  // replies in flight arrive
    ASSERT_TRUE(sc->connected());
    // The limit is measured from the last heartbeat, not from the moment the robot fell silent, so
    // this is read once no more replies can arrive.
    const double last = sc->lastHeartbeatTime();
    double disconnectedAt = -1;
    // Only frames pass here, without sleeping, so eight seconds take about 400 quick rounds. The
    // bound of 1000 frames, 20 s of loop time, ends the loop if the loss is never noticed.
    for (int i = 0; i < 1000 && disconnectedAt < 0; ++i) {
        Frames(1, 0.02);
        if (!sc->connected()) disconnectedAt = engine::Time::realtimeSinceStartup();
    }
    ASSERT_GT(disconnectedAt, 0);
    EXPECT_GT(disconnectedAt - last, 8.0);
    // The timeout is checked once per frame, so it can be late by one frame of 0.02 s; 1e-9 allows
    // for rounding.
    EXPECT_LE(disconnectedAt - last, 8.0 + 0.02 + 1e-9);
    // One more second of silence must not report the same loss again.
    Frames(50);
    EXPECT_EQ(Count("DisConnect"), 1);
    EXPECT_EQ(Count("Connect"), 1);
}

TEST_F(ScanningTest, NewAttemptWhileConnectedKeepsConnectedUntilItsHeartbeats) {
    StartRobot(sim::RobotKind::Cerebo);
    sc->HotspotUdpConnect();
    ASSERT_TRUE(Pump([&] { return sc->connected(); }));
    sc->HotspotUdpConnect();
    EXPECT_TRUE(sc->connected());
    // Waits for the second attempt's own TCP connection; connected alone says nothing here, as it
    // is still true from the first.
    EXPECT_TRUE(Pump([&] { return sc->TcpConnected(); }));
    Pump([] { return false; }, 200);
    EXPECT_TRUE(sc->connected());
    // Results are reported on a change only. Connected never went false, so the new connection
    // adds no second report.
    EXPECT_EQ(Count("Connect"), 1);
    EXPECT_EQ(Count("DisConnect"), 0);
}

// A TCP peer of our own, to cut frames into segments.
class TcpFramingTest : public ScanningTest {
protected:
    // Skips UDP discovery: a made-up reply that names loopback as the robot goes straight to the
    // handler, which makes the controller connect to this listener. The port must be in the
    // settings before that.
    void SetUp() override {
        ScanningTest::SetUp();
        listener = *hostactivity::Socket::ListenTcp(*hostactivity::ParseIPv4("127.0.0.1"), 0, nullptr);
        engine::PlayerPrefs::SetInt(NetSettings::TCP_PORT_KEY, listener.LocalPort());
        shell::Facade::Instance()->RegisterObserver(
            "GetSTM32VersionResponse", shell::NotifyHandler([this](const shell::INotificationPtr& n) {
                auto v = std::dynamic_pointer_cast<protocol::GetSTM32VersionResponse>(n->Body());
                versions.push_back(v ? v->STM32Version : Bytes{});
                return true;
            }));
        auto reply = std::make_shared<protocol::HotspotResponse>();
        reply->ips = {127, 0, 0, 1};
        reply->connectable = true;
        sc->OnHotspotResponse(shell::Notification::Create("HotspotResponse", reply));
        hostactivity::Endpoint from;
        // Waits up to 100 times 20 ms, two seconds, for the controller's send side to connect.
        for (int i = 0; i < 100 && !peer; ++i)
            if (listener.WaitReadable(20) > 0) peer = listener.Accept(&from);
        // A fatal failure in SetUp keeps GoogleTest from running the test body, so the tests may
        // use peer without checking it.
        ASSERT_TRUE(peer.has_value());
    }
    // A whole version response whose four body bytes all equal v, so a test can tell from the
    // content which frame arrived.
    static Bytes VersionFrame(uint8_t v) {
        struct Raw : protocol::MessageBase {
            Bytes b;
            void Parse2Bytes() override { dataBytes = b; }
        };
        auto m = std::make_shared<Raw>();
        m->b = {v, v, v, v};
        return protocol::MessageItem(m, 240, 6).messageItemBytes;
    }
    hostactivity::Socket listener;
    std::optional<hostactivity::Socket> peer;
    std::vector<Bytes> versions;
};

TEST_F(TcpFramingTest, TwoFramesInOneSegmentAreBothDelivered) {
    Bytes two = VersionFrame(1);
    Bytes second = VersionFrame(2);
    two.insert(two.end(), second.begin(), second.end());
    ASSERT_TRUE(peer->SendAll(two.data(), two.size(), 1000));
    ASSERT_TRUE(Pump([&] { return versions.size() >= 2; }));
    // A frame delivered twice would turn up during this wait and break the exact count below.
    Pump([] { return false; }, 100);
    ASSERT_EQ(versions.size(), 2u);
    EXPECT_EQ(versions[0], (Bytes{1, 1, 1, 1}));
    EXPECT_EQ(versions[1], (Bytes{2, 2, 2, 2}));
}

TEST_F(TcpFramingTest, AFrameSplitOverTwoSegmentsIsDeliveredOnceWhole) {
    Bytes f = VersionFrame(7);
    // Six bytes end between the two code bytes: the length is already readable, but the frame is
    // not complete.
    ASSERT_TRUE(peer->SendAll(f.data(), 6, 1000));
    // The pause keeps the two parts from arriving as one read, and shows that nothing is delivered
    // from half a frame.
    Pump([] { return false; }, 150);
    EXPECT_TRUE(versions.empty());
    ASSERT_TRUE(peer->SendAll(f.data() + 6, f.size() - 6, 1000));
    ASSERT_TRUE(Pump([&] { return !versions.empty(); }));
    Pump([] { return false; }, 100);
    ASSERT_EQ(versions.size(), 1u);
    EXPECT_EQ(versions[0], (Bytes{7, 7, 7, 7}));
}

// One malformed piece from the robot must not silence the link: whatever does not parse is
// skipped and the good frames behind it arrive at once, however the stream is cut.
TEST_F(TcpFramingTest, MalformedDataIsSkippedAndTheFramesBehindItArrive) {
    Bytes badSum = VersionFrame(9);
    // The last byte belongs to the checksum. XOR with a nonzero value is sure to change it,
    // whatever it was.
    badSum.back() ^= 0x33;
    // The damaged length 02,00 means 512 bytes, far more than the whole stream here. A reader that
    // waited for them would hold back both good frames behind it.
    const std::vector<std::pair<const char*, Bytes>> junk = {
        {"garbage", {0x01, 0x02, 0x03, 0x04, 0x05}},
        {"an oversize length", {0xAA, 0x55, 0xFF, 0xFF, 0x10, 0xF0, 0x06}},
        {"a damaged length", {0xAA, 0x55, 0x02, 0x00, 0x10, 0xF0, 0x06, 0, 0, 0, 1}},
        {"a bad checksum", badSum},
    };
    // Counts on across the cases, so they use the values 1 and 2, 3 and 4, and so on. A frame left
    // over from an earlier case would have the wrong value.
    uint8_t n = 0;
    for (const auto& [what, bytes] : junk) {
        SCOPED_TRACE(what);
        versions.clear();
        Bytes stream = bytes;
        for (uint8_t k = 0; k < 2; ++k) {
            Bytes f = VersionFrame(++n);
            stream.insert(stream.end(), f.begin(), f.end());
        }
        // In two segments, the cut inside the first good frame.
        const size_t cut = bytes.size() + 5;
        ASSERT_TRUE(peer->SendAll(stream.data(), cut, 1000));
        // Gives the controller time to read the first segment alone: the junk and five bytes of
        // the good frame.
        Pump([] { return false; }, 30);
        ASSERT_TRUE(peer->SendAll(stream.data() + cut, stream.size() - cut, 1000));
        ASSERT_TRUE(Pump([&] { return versions.size() >= 2; }, 2000)) << versions.size();
        Pump([] { return false; }, 50);
        ASSERT_EQ(versions.size(), 2u);
        // Parentheses, not braces: four bytes of the same value, as VersionFrame builds them. n
        // was raised twice, so the first frame has n - 1.
        EXPECT_EQ(versions[0], Bytes(4, uint8_t(n - 1)));
        EXPECT_EQ(versions[1], Bytes(4, n));
    }
}

// A flood of heartbeat replies (any sender on loopback reaches the reply port) queues one
// heartbeat request, not one per reply; the queue is bounded for every other frame too.
TEST_F(TcpFramingTest, AFloodOfHeartbeatRepliesQueuesOneHeartbeatRequest) {
    sc->tcpSendIntervalMs = 100000;  // nothing leaves while we look
    ASSERT_TRUE(Pump([&] { return sc->TcpQueueCount() == 0; }));  // the connect request left
    Pump([] { return false; }, 80);  // the send thread is in its long pause now
    auto* bus = shell::Facade::Instance();
    // Both kinds of reply alternate, since either one asks for the next heartbeat and they must
    // share the single place in the queue.
    for (int i = 0; i < 10000; ++i) {
        if (i % 2)
            bus->SendNotification("HeartbeatResponse", std::make_shared<protocol::HeartbeatResponse>());
        else
            bus->SendNotification("CeridaHeartbeatResponse", std::make_shared<protocol::CeridaHeartbeatResponse>());
    }
    // A reply on the bus is enough to count as connected, wherever it came from.
    EXPECT_TRUE(sc->connected());
    EXPECT_EQ(sc->TcpQueueCount(), 1u);

    bbtest::LogCapture cap;
    // One heartbeat request is waiting already, so these 100 frames fill the queue to its limit
    // and the rest are dropped.
    for (int i = 0; i < 100; ++i) sc->SendTcp10086Data(VersionFrame(uint8_t(i)));
    EXPECT_EQ(sc->TcpQueueCount(), ScanningController::MAX_TCP_QUEUE);
    EXPECT_EQ(cap.Count("SendTcp10086Data: queue full"), 1) << "drops are logged once a second at most";
    // 60 frames of 0.02 s are 1.2 s, so the next drop may be logged again.
    Frames(60, 0.02);  // more than a second on the loop's clock
    sc->SendTcp10086Data(VersionFrame(1));
    EXPECT_EQ(cap.Count("SendTcp10086Data: queue full"), 2);
}

TEST_F(TcpFramingTest, TheConnectRequestGoesOutOnTheConnection) {
    Bytes got;
    // TCP may hand over the request in pieces, so they are collected until all 22 bytes are there:
    // 4 bytes up to and including the length, and the 18 it announces.
    for (int i = 0; i < 100 && got.size() < 22; ++i)
        if (peer->WaitReadable(20) > 0)
            if (auto d = peer->Receive(); d && !d->empty()) got.insert(got.end(), d->begin(), d->end());
    ASSERT_GE(got.size(), 22u);
    // Bytes 5 and 6 are the code pair, here (0, 2); byte 3 is the low byte of the length, 8 more
    // than the body.
    EXPECT_EQ(got[5], 0);
    EXPECT_EQ(got[6], 2) << "ConnectRequest";
    EXPECT_EQ(got[3], 18) << "10-byte body";
}

TEST_F(TcpFramingTest, HeartbeatAfterALossIsWatchedAgain) {
    auto beat = [&] {
        sc->OnHeartbeatResponse(shell::Notification::Create("HeartbeatResponse", std::make_shared<protocol::HeartbeatResponse>()));
    };
    // Counts the frames until the loss is noticed. If the heartbeat is not watched at all, it
    // returns 1000, which fails the bounds below.
    auto framesUntilLost = [&] {
        int n = 0;
        while (sc->connected() && n < 1000) {
            Frames(1, 0.02);
            ++n;
        }
        return n;
    };
    beat();
    ASSERT_TRUE(sc->connected());
    EXPECT_LE(framesUntilLost(), 401);
    EXPECT_FALSE(sc->connected());
    beat();  // the robot speaks again on the same connection
    ASSERT_TRUE(sc->connected());
    const int frames = framesUntilLost();
    // Eight seconds at 0.02 s a frame are 400 frames. The loss needs more than eight, so it falls
    // on frame 401, or on 400 when the summed times round upwards.
    EXPECT_GE(frames, 400);
    EXPECT_LE(frames, 401);
    // Each beat after a loss is a new change to connected, so both rounds report their start and
    // their end.
    EXPECT_EQ(Count("Connect"), 2);
    EXPECT_EQ(Count("DisConnect"), 2);
}

// Heartbeat replies also reach the bus from the host's own robot connection. Without a TCP
// connection of ours a heartbeat request could never leave (a new connection starts with an
// empty queue), so none piles up.
TEST_F(ScanningTest, HeartbeatRepliesWithoutOurConnectionQueueNothing) {
    auto* bus = shell::Facade::Instance();
    for (int i = 0; i < 50; ++i) {
        bus->SendNotification("HeartbeatResponse", std::make_shared<protocol::HeartbeatResponse>());
        bus->SendNotification("CeridaHeartbeatResponse", std::make_shared<protocol::CeridaHeartbeatResponse>());
    }
    // The replies still set connected; only the queue stays empty.
    EXPECT_TRUE(sc->connected());
    EXPECT_EQ(sc->TcpQueueCount(), 0u);
}

// Heartbeat replies that arrive without a connection of ours (the host's connection) are watched
// as well: when they stop, connected turns false, so a later connection reports "Connect" again.
TEST_F(ScanningTest, HeartbeatRepliesWithoutOurConnectionAreWatchedToo) {
    auto* bus = shell::Facade::Instance();
    bus->SendNotification("HeartbeatResponse", std::make_shared<protocol::HeartbeatResponse>());
    ASSERT_TRUE(sc->connected());
    int frames = 0;
    // No sleeping is needed: the watch runs on the loop's clock, and no socket takes part.
    while (sc->connected() && frames < 1000) {
        Frames(1, 0.02);
        ++frames;
    }
    EXPECT_FALSE(sc->connected());
    EXPECT_GE(frames, 400);
    EXPECT_LE(frames, 401);
    bus->SendNotification("CeridaHeartbeatResponse", std::make_shared<protocol::CeridaHeartbeatResponse>());
    EXPECT_TRUE(sc->connected());
    // The exact order shows that the loss was reported between the two connections and that
    // nothing was reported twice.
    EXPECT_EQ(reports, (std::vector<std::string>{"Connect", "DisConnect", "Connect"}));
}

// Fifty attempts against a robot that drops connections at random points.
TEST_F(ScanningTest, SoakFiftyAttemptsLeakNothing) {
    // Both counts are taken before the robot starts, so at the end its sockets and threads must be
    // gone as well as those of the attempts.
    const int fdsBefore = CountEntries("/proc/self/fd");
    const int threadsBefore = CountEntries("/proc/self/task");
    auto& r = StartRobot(sim::RobotKind::Cerebo);
    sc->broadcastIntervalMs = 30;
    // A fixed seed gives the same sequence of drops and pauses in each run, though thread timing
    // still varies.
    std::mt19937 rng(12345);
    for (int attempt = 0; attempt < 50; ++attempt) {
        r.SetDropAfterHeartbeats(static_cast<int>(rng() % 4));
        if (attempt % 2) sc->HotspotUdpConnect(); else sc->WIFIUdpConnect();
        // From 0 to 59 ms, with broadcasts 30 ms apart: some attempts are replaced during
        // discovery, others while connecting or exchanging heartbeats.
        int ms = static_cast<int>(rng() % 60);
        Pump([] { return false; }, ms);
        if (rng() % 3 == 0) r.DropConnections();
    }
    // Takes back the last random limit, so that the final attempt can stay connected. It shows
    // that the fifty before it left the controller usable.
    r.SetDropAfterHeartbeats(0);
    sc->HotspotUdpConnect();
    EXPECT_TRUE(Pump([&] { return sc->connected() && sc->TcpConnected() && r.HeartbeatsAnswered() > 0; }, 5000));
    // Reports only on changes: Connect and DisConnect alternate, starting with Connect.
    for (size_t i = 0; i < reports.size(); ++i) EXPECT_EQ(reports[i], i % 2 ? "DisConnect" : "Connect") << i;
    // Everything that owns a socket or thread is torn down here and not in TearDown, because the
    // counts are compared inside the test.
    engine::Scene::Current().Reset();
    robot.reset();
    // Only on failure: lists what each open descriptor points to, since a bare count would not
    // tell which one was left.
    if (CountEntries("/proc/self/fd") > fdsBefore) {
        std::string list;
        if (DIR* d = ::opendir("/proc/self/fd")) {
            while (dirent* e = ::readdir(d)) {
                // readlink writes no terminating zero. The zeroed buffer and the size less one
                // make sure there is one.
                char buf[256] = {};
                std::string p = std::string("/proc/self/fd/") + e->d_name;
                if (::readlink(p.c_str(), buf, sizeof buf - 1) > 0) list += std::string(e->d_name) + "=" + buf + " ";
            }
            ::closedir(d);
        }
        ADD_FAILURE() << list;
    }
    EXPECT_LE(CountEntries("/proc/self/fd"), fdsBefore);
    // Threads may take a moment to vanish from /proc, so this count is given time to settle,
    // unlike the one for descriptors.
    EXPECT_LE(TaskCountSettledAt(threadsBefore), threadsBefore);
}

TEST_F(ScanningTest, TeardownJoinsEveryThread) {
    // Two baselines: this one without the robot, and a second one with it running, so the
    // controller's threads and the robot's can be checked separately.
    const int threadsBefore = CountEntries("/proc/self/task");
    StartRobot(sim::RobotKind::Cerebo);
    const int withRobot = CountEntries("/proc/self/task");
    sc->HotspotUdpConnect();
    ASSERT_TRUE(Pump([&] { return sc->connected(); }));
    // Makes sure the attempt did start threads; otherwise the checks after the teardown would pass
    // without testing anything.
    EXPECT_GT(CountEntries("/proc/self/task"), withRobot);
    engine::GameObject::DestroyImmediate(sc->gameObject());
    // Ours are joined at once; the robot's thread for the closed connection ends on its own.
    EXPECT_EQ(TaskCountSettledAt(withRobot), withRobot);
    robot.reset();
    EXPECT_EQ(TaskCountSettledAt(threadsBefore), threadsBefore);
}

// ---- settings ----

class SsidTest : public ScanningTest {};

TEST_F(SsidTest, SsidsEdgeCases) {
    EXPECT_TRUE(sc->ssids().empty());
    sc->SetSsid("");
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("SSID"));
    sc->SetSsid("alpha");
    // Setting a name twice stores it once.
    sc->SetSsid("alpha");
    EXPECT_EQ(engine::PlayerPrefs::GetString("SSIDS"), "alpha");
    sc->SetSsid("beta");
    EXPECT_EQ(engine::PlayerPrefs::GetString("SSIDS"), "alpha|beta");
    EXPECT_EQ(sc->ssid(), "beta");
    // Becomes the current network but is kept out of the stored list, because | separates its
    // entries.
    sc->SetSsid("we|ird");
    EXPECT_EQ(sc->ssid(), "we|ird");
    EXPECT_EQ(engine::PlayerPrefs::GetString("SSIDS"), "alpha|beta") << "a name with | would split the list";
    // Choosing a known network again neither adds it nor changes its place in the list.
    sc->SetSsid("alpha");
    EXPECT_EQ(engine::PlayerPrefs::GetString("SSIDS"), "alpha|beta");
}

TEST_F(SsidTest, StoredListIsReadOnceAndEmptyPartsSkipped) {
    // Split at |, this gives a, an empty part, b and another empty part; only a and b may remain.
    engine::PlayerPrefs::SetString("SSIDS", "a||b|");
    auto* other = engine::GameObject::Create("x");
    (void)other;
    // Destroys the fixture's controller as well, so sc must not be used after this. The new
    // controller below has to read the list from the settings itself.
    engine::Scene::Current().Reset();
    auto* go = engine::GameObject::Create("s");
    auto* s2 = go->AddComponent<ScanningController>();
    EXPECT_EQ(s2->ssids(), (std::vector<std::string>{"a", "b"}));
    // Changed behind the controller's back: it still answers with the two names it read before,
    // not the one stored now.
    engine::PlayerPrefs::SetString("SSIDS", "c");
    EXPECT_EQ(s2->ssids().size(), 2u) << "cached after the first use";
}

TEST_F(SsidTest, PasswordsLiveInTheProtectedStore) {
    EXPECT_EQ(sc->ssidPassword(), "") << "no network";
    // With no current network there is no key to store it under. The read after SetSsid shows that
    // it was not kept for the next network either.
    sc->SetSsidPassword("ignored");
    sc->SetSsid("net1");
    EXPECT_EQ(sc->ssidPassword(), "");
    sc->SetSsidPassword("");
    sc->SetSsidPassword("pw1");
    EXPECT_EQ(sc->ssidPassword(), "pw1");
    // The key is the network's name followed by _password. It may exist only in the credential
    // store, never in the plain settings.
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("net1_password"));
    EXPECT_EQ(engine::CredentialStore::Store()->Get("net1_password"), std::optional<std::string>("pw1"));
}

TEST_F(SsidTest, PlainPasswordIsMovedOnFirstRead) {
    // A password left in the plain settings, under the same key the credential store uses.
    engine::PlayerPrefs::SetString("old_password", "legacy");
    sc->SetSsid("old");
    // This read does the move: it finds the plain value, writes it to the credential store and
    // deletes it from the settings, as the next two checks show.
    EXPECT_EQ(sc->ssidPassword(), "legacy");
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("old_password"));
    EXPECT_EQ(engine::CredentialStore::Store()->Get("old_password"), std::optional<std::string>("legacy"));
    // The plain copy is gone by now, so this second read is answered from the credential store.
    EXPECT_EQ(sc->ssidPassword(), "legacy");
}

TEST_F(SsidTest, ConnectionChangesReachRecvDataManagerOnce) {
    // The fixture's reporter is taken away, so that results go to the RecvDataManager in the scene
    // and not into the reports list.
    ScanningController::SetConnectResultReporter({});
    auto* recv = engine::GameObject::Create("recv")->AddComponent<host::RecvDataManager>();
    int calls = 0;
    recv->scanningResultHandler.Add([&](bool) { ++calls; });
    sc->SetConnected(true);
    // The same value again is no change, so the handler is not called a second time.
    sc->SetConnected(true);
    EXPECT_TRUE(recv->IsConnected());
    EXPECT_EQ(calls, 1);
    sc->SetConnected(false);
    EXPECT_FALSE(recv->IsConnected());
    EXPECT_EQ(calls, 2);
}

TEST_F(SsidTest, HandlersAreRemovedWhenDestroyed) {
    auto* bus = shell::Facade::Instance();
    // Registered by the frame the fixture ran in SetUp; without this check the two at the end
    // could pass for handlers that were never there.
    EXPECT_TRUE(bus->HasObserver("CeridaHeartbeatResponse"));
    engine::GameObject::Destroy(sc);
    // Destroy gets a frame to take effect before the bus is checked. An observer left behind would
    // call into a controller that no longer exists.
    Frames(1);
    EXPECT_FALSE(bus->HasObserver("HotspotResponse"));
    EXPECT_FALSE(bus->HasObserver("CeridaHeartbeatResponse"));
}

}  // namespace
