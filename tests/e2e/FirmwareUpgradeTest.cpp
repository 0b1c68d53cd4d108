// The firmware upgrade end to end on loopback: a virtual Cerida robot, the desktop host activity
// (keep-alive heartbeats, file transfers), the message controller and the notification bus.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "firmware/FirmwareTestSupport.h"
#include "firmware/FirmwareUpgradeController.h"
#include "firmware/FirmwareUpgradeData.h"
#include "host/CallManager.h"
#include "host/HostSetup.h"
#include "host/RecvDataManager.h"
#include "platform/engine/time/FrameLoop.h"
#include "platform/host/Net.h"
#include "protocol/MessageConf.h"
#include "protocol/MessageController.h"
#include "resources/ResUtil.h"
#include "shell/Facade.h"
#include "sim/VirtualRobot.h"
#include "support/TestEnv.h"
#include "ui/Localization.h"

using firmware::FirmwareUpgradeController;
using Status = firmware::FirmwareUpgradeStatus;
namespace fs = std::filesystem;

namespace {

// Forwards one TCP connection at a time to `target`; once `cutAfter` bytes have gone towards the
// target it calls onCut and closes both sides.
class CutProxy {
public:
    CutProxy(uint16_t target, size_t cutAfter, std::function<void()> onCut)
        : _target(target), _cutAfter(cutAfter), _onCut(std::move(onCut)) {
        // Port 0 lets the system pick a free port, so StartApp has to be given port() rather than
        // a fixed number.
        _listen = std::move(*hostactivity::Socket::ListenTcp(*hostactivity::ParseIPv4("127.0.0.1"), 0, nullptr));
        // Started in the constructor body, once every member is initialised, because Run reads
        // _stop and _cut, which are declared after _thread.
        _thread = std::thread([this] { Run(); });
    }
    ~CutProxy() {
        // The flag goes up before the listener is shut down, so Run leaves its loops instead of
        // accepting again. The join must finish before the members go, since the thread uses them
        // and destroying a joinable std::thread ends the process.
        _stop = true;
        _listen.Shutdown();
        _thread.join();
    }
    uint16_t port() const { return _listen.LocalPort(); }
    bool cut() const { return _cut; }

private:
    uint16_t _target;
    size_t _cutAfter;
    // Runs on the proxy's own thread, not the test's, so whatever it captures must outlive the
    // join in the destructor.
    std::function<void()> _onCut;
    hostactivity::Socket _listen;
    std::thread _thread;
    std::atomic<bool> _stop{false}, _cut{false};

    void Run() {
        using hostactivity::Socket;
        while (!_stop) {
            // The 50 ms limit makes the loop look at _stop regularly even when nobody connects.
            if (_listen.WaitReadable(50) <= 0) continue;
            auto in = _listen.Accept(nullptr);
            if (!in) continue;
            auto out = Socket::ConnectTcp({*hostactivity::ParseIPv4("127.0.0.1"), _target}, 1000, nullptr);
            if (!out) continue;
            // Counted afresh for each connection, and only for bytes going towards the target;
            // replies do not bring the cut closer.
            size_t forwarded = 0;
            // Once _cut is set this loop is never entered again: a later connection is accepted,
            // then dropped at once as `in` and `out` go out of scope.
            while (!_stop && !_cut) {
                bool moved = false;
                if (in->WaitReadable(5) == 1) {
                    auto b = in->Receive();
                    if (!b || b->empty()) break;
                    forwarded += b->size();
                    // The block that reaches the limit is not passed on. With a limit of 20000 and
                    // reads of 4096 bytes, four blocks (16384) get through and the fifth, making
                    // 20480, triggers the cut.
                    if (forwarded >= _cutAfter) {
                        _cut = true;
                        if (_onCut) _onCut();
                        break;
                    }
                    out->SendAll(b->data(), b->size(), 1000);
                    moved = true;
                }
                // Does not wait if data has just moved the other way, so a busy transfer is not
                // slowed; an idle pass waits up to 5 ms per side instead of spinning.
                if (out->WaitReadable(moved ? 0 : 5) == 1) {
                    auto b = out->Receive();
                    if (!b || b->empty()) break;
                    in->SendAll(b->data(), b->size(), 1000);
                }
            }
        }
    }
};

// Fixture that sets up the robot and package first, and leaves the application side to StartApp so
// that each test can choose the file port and heartbeat time-out.
class FirmwareUpgradeE2ETest : public bbtest::LoopTest {
protected:
    std::unique_ptr<sim::VirtualRobot> robot;
    std::shared_ptr<bbtest::RecordingFirmwareUi> ui = std::make_shared<bbtest::RecordingFirmwareUi>();
    // This pointer and rdm are non-owning and stay null until StartApp has created the components.
    FirmwareUpgradeController* fuc = nullptr;
    host::RecvDataManager* rdm = nullptr;
    std::unique_ptr<CutProxy> proxy;

    void SetUp() override {
        LoopTest::SetUp();
        // Texts come from the source tree's language files, and Text() reads the same table, so
        // the expectations follow the wording in those files.
        ui::Localization::SetLoadFunction([](const std::string& lang, std::optional<ui::Localization::Bytes>&) {
            return std::optional<ui::Localization::Bytes>(
                bbtest::ReadBytes(bbtest::SourceDir() + "/resources/config/languages/" + lang + ".txt"));
        });
        ui::Localization::SetLanguage("English");
        firmware::FirmwareUi::Set(ui);
        firmware::FirmwareUpgradeData::Clear();
        protocol::MessageConf::SetMachineType(8);

        // The package in the hot-update directory, as the start-up copy leaves it.
        fs::create_directories(resources::ResUtil::GetSandBoxPath("extenddatas/cerida"));
        // The parent directory is created first because fs::copy does not create missing parents.
        // The "08" folder goes with machine type 8, set above and in the robot's configuration.
        fs::copy(fs::path(bbtest::SourceDir()) / "resources/extenddatas/cerida/08",
                 resources::ResUtil::GetSandBoxPath("extenddatas/cerida/08"), fs::copy_options::recursive);

        sim::RobotConfig cfg;
        cfg.kind = sim::RobotKind::Cerida;
        cfg.machineType = 8;
        cfg.firmwareVersion = {4, 8, 1, 9};
        // Port 0 avoids clashes with other processes; the real numbers are read from
        // robot->ports() after Start.
        cfg.discoveryPort = cfg.tcpPort = cfg.dataPort = cfg.filePort = 0;
        robot = std::make_unique<sim::VirtualRobot>(cfg);
        std::string err;
        ASSERT_TRUE(robot->Start(&err)) << err;
    }
    void TearDown() override {
        // The host goes first, while its peers still exist. The proxy is next: its destructor
        // joins the thread whose callback uses the robot, so the robot may only be stopped after
        // that.
        host::HostSetup::UninstallDesktopHost();
        proxy.reset();
        if (robot) robot->Stop();
        LoopTest::TearDown();
        ui::Localization::Reset();
        firmware::FirmwareUi::Set(nullptr);
        firmware::FirmwareUpgradeData::Clear();
    }

    // filePort is separate from the robot's other ports so that a test can route just the file
    // transfers through the proxy.
    void StartApp(uint16_t filePort, double heartbeatTimeout) {
        hostactivity::HostSettings s;
        s.robotAddress = "127.0.0.1";
        s.localAddress = "127.0.0.1";
        s.broadcastAddress = "127.0.0.1";
        s.tcpPort = robot->ports().tcp;
        s.dataPort = robot->ports().data;
        s.screenPort = robot->ports().data;
        s.filePort = filePort;
        s.heartbeatInterval = 0.25;
        s.heartbeatTimeout = heartbeatTimeout;
        // Small chunks split the firmware into several sends, giving the first test its three or
        // more progress values.
        s.fileChunkSize = 4096;
        s.fileTimeoutMs = 3000;
        host::HostSetup::InstallDesktopHost(s);

        auto* go = engine::GameObject::Create("services");
        go->AddComponent<shell::Facade>();
        go->AddComponent<protocol::MessageConf>();
        auto* mc = go->AddComponent<protocol::MessageController>();
        auto* cm = go->AddComponent<host::CallManager>();
        rdm = engine::GameObject::Create("RecvDataManager")->AddComponent<host::RecvDataManager>();
        // Joins the two halves: outgoing messages leave through CallManager, and bytes arriving at
        // rdm are handed to mc->Receive by the handler below.
        protocol::MessageController::HostLink link;
        link.sendData = [](const protocol::Bytes& b) { host::CallManager::instance()->SendData(b); };
        link.robotIp = [this] { return rdm->ip(); };
        link.isConnected = [this] { return rdm->IsConnected(); };
        mc->SetHostLink(link);
        rdm->receiveDataHandler.Add([mc](const std::vector<uint8_t>& b) { mc->Receive(b); });
        fuc = go->AddComponent<FirmwareUpgradeController>();
        Frames(30, 0.02);  // start, and past the first half second
        cm->OnOpenHeartBeat();
    }

    // Frames of 0.02 s (with a little real time for the sockets in between) until pred holds: at
    // most `seconds` of loop time and 20 s of real time.
    bool RunUntil(const std::function<bool()>& pred, double seconds = 60) {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // The default 60 s is 3000 frames, at least 9 s of real time with the 3 ms sleeps, so the
        // 20 s limit only matters on a slow machine.
        for (double t = 0; t < seconds && std::chrono::steady_clock::now() < until; t += 0.02) {
            if (pred()) return true;
            engine::FrameLoop::Main().Step(0.02);
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
        // Checked once more because the last Step may have made the condition true.
        return pred();
    }
    std::string Text(const std::string& key) { return ui::Localization::Get(key); }
};

}  // namespace

TEST_F(FirmwareUpgradeE2ETest, FirmwareThenResourcesFromTheVirtualRobot) {
    StartApp(robot->ports().file, 60);  // no time-out to fear on a loaded machine
    ASSERT_TRUE(RunUntil([&] { return !ui->popups.empty(); })) << "no firmware prompt";
    EXPECT_TRUE(rdm->IsConnected());
    EXPECT_EQ(fuc->STM32Version(), std::optional<std::string>("4.8.1.9"));
    EXPECT_EQ(ui->popups[0].msg, Text("ui.firmware_upgrade.need_upgrade"));
    EXPECT_TRUE(fuc->IsUseAppFirmwareUpgrade());

    std::vector<float> progress;
    // Filtered by path so that only progress of the file the controller is currently sending is
    // recorded.
    rdm->fileSendProgressHandler.Add([&](float p, const std::string& path) {
        if (path == fuc->strSendFilePath) progress.push_back(p);
    });
    ui->popups[0].ok();
    EXPECT_EQ(fuc->firmwareUpgradeStatus, Status::FirmwareUpgrading);
    // Waits for the status to change rather than for success, so a failed transfer ends the wait
    // early and shows up in the checks below.
    ASSERT_TRUE(RunUntil([&] { return fuc->firmwareUpgradeStatus != Status::FirmwareUpgrading; }))
        << "the firmware transfer did not end";
    ASSERT_GE(progress.size(), 3u);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_FLOAT_EQ(progress.back(), 1.0f);
    EXPECT_GE(ui->viewOpens, 1) << "the progress view was shown";
    EXPECT_EQ(fuc->firmwareUpgradeStatus, Status::FirmwareUpgradeComplete);
    ASSERT_EQ(ui->toasts, std::vector<std::string>{Text("ui.firmware_upgrade.upgraded")});
    EXPECT_EQ(robot->FirmwareVersion(), (std::array<uint8_t, 4>{4, 8, 2, 0}));

    // The robot now reports the package's version; the resource prompt follows.
    ASSERT_TRUE(RunUntil([&] { return ui->popups.size() == 2; })) << "no resource prompt";
    EXPECT_EQ(fuc->STM32Version(), std::optional<std::string>("4.8.2.0"));
    EXPECT_EQ(ui->popups[1].msg, Text("ui.firmware_upgrade.res_upgrade"));
    EXPECT_EQ(fuc->firmwareUpgradeStatus, Status::CheckingResVersion);
    ASSERT_EQ(fuc->upgradeList().size(), 3u);  // the two Chinese files and the universal one

    ui->popups[1].ok();
    EXPECT_EQ(fuc->firmwareUpgradeStatus, Status::ResUpgrading);
    ASSERT_TRUE(RunUntil([&] { return fuc->firmwareUpgradeStatus == Status::ResUpgradeComplete; }));
    // Toasts accumulate over the whole test, so the firmware message is still first in the list.
    EXPECT_EQ(ui->toasts, (std::vector<std::string>{Text("ui.firmware_upgrade.upgraded"),
                                                    Text("ui.firmware_upgrade.upgrade_complete")}));
    EXPECT_FALSE(ui->ViewOpen());
    std::vector<std::string> names;
    for (const auto& f : robot->Files()) names.push_back(f.name);
    for (const char* want : {"extenddatas/cerida/08/fw.bin", "extenddatas/cerida/08/cn/greeting.mp3",
                             "extenddatas/cerida/08/cn/numbers.mp3", "extenddatas/cerida/08/sounds.bin"})
        EXPECT_NE(std::find(names.begin(), names.end(), want), names.end()) << want;
    EXPECT_EQ(robot->CnVersion(), 3);
    // Nothing more happens on later reports.
    RunUntil([] { return false; }, 2);  // a few more reports
    EXPECT_EQ(fuc->firmwareUpgradeStatus, Status::ResUpgradeComplete);
    EXPECT_EQ(ui->popups.size(), 2u);
}

TEST_F(FirmwareUpgradeE2ETest, ConnectionCutDuringTheFirmwareTransfer) {
    // Must exist before StartApp, which needs its port. The 20000 byte limit falls inside the
    // firmware file, so the transfer has begun but cannot finish.
    proxy = std::make_unique<CutProxy>(robot->ports().file, 20000, [this] {
        robot->SetSilent(true);  // the robot goes quiet: no more heartbeat replies
        robot->DropConnections();
    });
    StartApp(proxy->port(), 8);
    ASSERT_TRUE(RunUntil([&] { return !ui->popups.empty(); }));
    ui->popups[0].ok();
    // Waits for both effects, the controller giving up the upgrade and the host noticing the lost
    // connection, as they need not happen in the same frame.
    ASSERT_TRUE(RunUntil([&] { return fuc->firmwareUpgradeStatus == Status::None && !rdm->IsConnected(); }));
    // Shows that the failure came from the planned cut and not from some other error.
    EXPECT_TRUE(proxy->cut());
    EXPECT_EQ(ui->toasts, std::vector<std::string>{Text("ui.firmware_upgrade.firmware_upgrading_failed")});
    EXPECT_EQ(fuc->firmwareUpgradeStatus, Status::None);
    EXPECT_FALSE(ui->ViewOpen());
    EXPECT_EQ(robot->FirmwareVersion(), (std::array<uint8_t, 4>{4, 8, 1, 9})) << "no half firmware taken";
}
