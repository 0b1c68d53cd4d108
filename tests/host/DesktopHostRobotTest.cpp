// The host bridge end to end against the virtual robot on loopback: CallManager and
// RecvDataManager over the desktop host activity (its own scan, keep-alive and file transfer).
#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <thread>

#include "host/CallManager.h"
#include "host/HostSetup.h"
#include "host/RecvDataManager.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/time/Clock.h"
#include "platform/engine/time/FrameLoop.h"
#include "platform/host/Net.h"
#include "resources/ResUtil.h"
#include "shell/CRCUtil.h"
#include "sim/VirtualRobot.h"
#include "support/TestEnv.h"

namespace {

// Port 0 lets the system choose a free UDP port. The socket is given up on return so that the
// desktop host can bind the number itself; a result of 0 means that binding failed.
uint16_t FreeUdpPort() {
    auto s = hostactivity::Socket::BindUdp(*hostactivity::ParseIPv4("127.0.0.1"), 0, false, nullptr);
    return s ? s->LocalPort() : 0;
}

// Runs a virtual robot and the desktop host in one process and joins them over loopback sockets.
// The handlers append to the three vectors in order of arrival, so a test can check how often
// something was reported as well as what.
class DesktopHostRobotTest : public bbtest::LoopTest {
protected:
    std::unique_ptr<sim::VirtualRobot> robot;
    host::CallManager* cm = nullptr;
    host::RecvDataManager* rdm = nullptr;
    std::vector<bool> connects;
    std::vector<std::pair<int, std::string>> results;
    std::vector<std::pair<float, std::string>> progress;

    void SetUp() override {
        LoopTest::SetUp();
        sim::RobotConfig cfg;
        cfg.kind = sim::RobotKind::Cerida;
        cfg.machineType = 8;
        cfg.firmwareVersion = {4, 8, 1, 9};
        // Zero leaves the choice of ports to the robot, so that runs do not collide on fixed
        // numbers. The real ones are known only after Start and are read from ports() below.
        cfg.discoveryPort = cfg.tcpPort = cfg.dataPort = cfg.filePort = 0;
        robot = std::make_unique<sim::VirtualRobot>(cfg);
        ASSERT_TRUE(robot->Start());
        uint16_t reply = FreeUdpPort();
        // Both sides need the same reply port: the robot answers to it and the host listens on it.
        // It is therefore chosen before the host settings are filled in.
        robot->SetReplyPort(reply);

        hostactivity::HostSettings s;
        // The broadcast address is loopback too, so the scan stays on this machine.
        s.localAddress = s.broadcastAddress = "127.0.0.1";
        s.discoveryPort = robot->ports().discovery;
        s.replyPort = reply;
        s.tcpPort = robot->ports().tcp;
        s.dataPort = robot->ports().data;
        s.filePort = robot->ports().file;
        s.scanGapMs = 100;
        host::HostSetup::InstallDesktopHost(s);

        cm = engine::GameObject::Create("CallManager")->AddComponent<host::CallManager>();
        rdm = engine::GameObject::Create("RecvDataManager")->AddComponent<host::RecvDataManager>();
        rdm->scanningResultHandler.Add([this](bool c) { connects.push_back(c); });
        rdm->onDownLoadFileResultHandler.Add([this](int r, const std::string& p) { results.emplace_back(r, p); });
        rdm->fileSendProgressHandler.Add([this](float f, const std::string& p) { progress.emplace_back(f, p); });
        // One frame lets the Start methods of the new components run before a test uses them.
        Frames(1);
    }
    void TearDown() override {
        // The host goes first, so that it is not left scanning for or talking to a robot that has
        // already stopped.
        host::HostSetup::UninstallDesktopHost();
        if (robot) robot->Stop();
        LoopTest::TearDown();
    }
    // Frames of dt (with a little real time for the sockets in between) until pred holds: at
    // most `seconds` of loop time and 20 s of real time.
    bool RunUntil(const std::function<bool()>& pred, double seconds = 60, double dt = 0.02) {
        // Loop time moves by dt per step whatever the real clock does: 60 s at 0.02 are 3000
        // steps, about 9 s of real time with the 3 ms pauses. The real-time limit ends the wait
        // when steps take much longer.
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        for (double t = 0; t < seconds && std::chrono::steady_clock::now() < until; t += dt) {
            if (pred()) return true;
            engine::FrameLoop::Main().Step(dt);
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
        // Asks once more, because the last step may have fulfilled the condition just as a limit
        // was reached.
        return pred();
    }
};

}  // namespace

TEST_F(DesktopHostRobotTest, ScanConnectVersionTransferAndLoss) {
    cm->OpenScanning(1);
    ASSERT_TRUE(RunUntil([&] { return !connects.empty(); }));
    // The whole list is compared, so a second report of the same connection would fail here.
    EXPECT_EQ(connects, std::vector<bool>{true});
    EXPECT_TRUE(rdm->IsConnected());
    EXPECT_EQ(rdm->ip(), "127.0.0.1");
    // The numbers set in the robot's configuration come back over the sockets as text, and the
    // next check formats them as hex fields.
    EXPECT_EQ(cm->OnGetSTM32Version(), std::optional<std::string>("4.8.1.9"));
    EXPECT_EQ(cm->GetSTM32HandleVersion(), "04.08.01.09");
    EXPECT_EQ(cm->OnGetCeridaLanguage(), 0);

    // A 1 MiB file into the robot.
    std::vector<uint8_t> data(1 << 20);
    // The fixed seed gives the same bytes in each run, and varied content makes a lost or
    // misplaced block show up in the CRC.
    std::mt19937 rng(11);
    for (auto& b : data) b = uint8_t(rng());
    std::filesystem::create_directories(resources::ResUtil::GetSandBoxPath("downloads"));
    std::string path = resources::ResUtil::GetSandBoxPath("downloads/big.bin");
    bbtest::WriteBytes(path, data);
    cm->SendFileToRobot(path, 4, 1);
    ASSERT_TRUE(RunUntil([&] { return !results.empty(); }));
    // A finished transfer is reported as 1 together with the local path that was sent.
    EXPECT_EQ(results[0], std::make_pair(1, path));
    ASSERT_FALSE(progress.empty());
    EXPECT_FLOAT_EQ(progress.back().first, 1.0f);
    // Progress may repeat a value but must not fall back, and its last report is exactly the whole
    // file.
    for (size_t i = 1; i < progress.size(); ++i) EXPECT_GE(progress[i].first, progress[i - 1].first);
    bool found = false;
    // The robot stores the file under its path relative to the sandbox root. Size and CRC of the
    // stored copy are compared with the bytes generated above, not with what the host reported.
    for (const auto& f : robot->Files())
        if (f.name == "downloads/big.bin") {
            found = true;
            EXPECT_EQ(f.size, data.size());
            EXPECT_EQ(f.crc, shell::CRCUtil::GetCRCValue(data));
        }
    EXPECT_TRUE(found);

    // The robot falls silent: one "DisConnect", 8 s (loop time) after its last reply.
    robot->SetSilent(true);
    // Read from the loop's clock, which the larger step of 0.1 s moves quickly: 8 s pass in about
    // 80 steps. The limit of 12 s leaves room beyond the expected moment.
    double silentAt = engine::Time::realtimeSinceStartup();
    ASSERT_TRUE(RunUntil([&] { return connects.size() == 2; }, 12, 0.1));
    // 8 s after the last reply, which came at most one heartbeat (1 s) before the silence.
    EXPECT_GT(engine::Time::realtimeSinceStartup() - silentAt, 8.0 - 1.0 - 0.05);
    // Exactly one loss follows the one connection; repeated notices would make the list longer.
    EXPECT_EQ(connects, (std::vector<bool>{true, false}));
    EXPECT_FALSE(rdm->IsConnected());
}
