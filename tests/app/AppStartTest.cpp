// The app's start on the hand-driven loop: the entry scene's services, the entry service's steps,
// the logging switch, and a connection to an in-process virtual robot on loopback.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "app/ApplicationEntry.h"
#include "app/EntryScene.h"
#include "app/Music.h"
#include "app/RunSettings.h"
#include "app/ConnectionStatus.h"
#include "app/Tools.h"
#include "connection/ScanningController.h"
#include "host/RecvDataManager.h"
#include "platform/engine/render/Screen.h"
#include "platform/engine/scene/Scene.h"
#include "platform/engine/store/PlayerPrefs.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/time/FrameLoop.h"
#include "platform/host/Net.h"
#include "protocol/NetSettings.h"
#include "resources/DownloadView.h"
#include "scripting/LuaMgr.h"
#include "shell/DebugUtil.h"
#include "shell/Facade.h"
#include "sim/VirtualRobot.h"
#include "support/LogCapture.h"
#include "support/TestEnv.h"
#include "ui/Localization.h"
#include "ui/UIManager.h"

namespace {

using app::ApplicationEntry;
using app::EntryScene;

uint16_t FreeUdpPort() {
    auto s = hostactivity::Socket::BindUdp(*hostactivity::ParseIPv4("127.0.0.1"), 0, false, nullptr);
    return s ? s->LocalPort() : 0;
}

class AppStartTest : public bbtest::LoopTest {
protected:
    void SetUp() override {
        LoopTest::SetUp();
        engine::Screen::targetFrameRate = 60;
        engine::Screen::sleepTimeout = -2;
        // The scripts' main is read through this loader: what exists when it is read is what a
        // script finds from its first line.
        scripting::LuaMgr::SetResourceLoader([this](const std::string& path) -> std::optional<scripting::Bytes> {
            if (path == "main.lua" || path == "velna/main.lua") {
                mainRead = true;
                missingWhenMainRead = EntryScene::MissingServices();
                toolsWhenMainRead = app::Tools::instance() != nullptr;
                musicWhenMainRead = app::Music::instance() != nullptr;
                static const std::string script = "-- test main\n";
                return scripting::Bytes(script.begin(), script.end());
            }
            return std::nullopt;
        });
    }
    void TearDown() override {
        engine::Scene::Current().Reset();  // services first: their threads end with them
        robot.reset();
        EntryScene::Shutdown();
        app::RunSettings::Uninstall();
        scripting::LuaMgr::SetResourceLoader({});
        ui::Localization::Reset();
        shell::DebugUtil::SetEnabled(false);
        LoopTest::TearDown();
    }

    // A bus before the scene, so that the test sees every notification of the start.
    void WatchUpdateView() {
        auto* bus = engine::GameObject::Create("Facade")->AddComponent<shell::Facade>();
        bus->RegisterObserver(resources::DownloadView::PREFAB_PATH,
                              shell::NotifyHandler([this](const shell::INotificationPtr& n) {
                                  updateViewNotes.push_back(n->Type());
                                  return true;
                              }));
    }

    // Steps of 0.02 s roughly in step with real time until pred holds, at most `ms` of real time.
    bool Pump(const std::function<bool()>& pred, int ms = 5000) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            if (pred()) return true;
            Frames(1, 0.02);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return pred();
    }

    // A virtual robot on loopback, and the run-only settings ./run passes for it.
    void StartRobotAndPointAtIt() {
        const uint16_t reply = FreeUdpPort();
        ASSERT_NE(reply, 0);
        sim::RobotConfig cfg;
        cfg.kind = sim::RobotKind::Cerida;
        cfg.discoveryPort = cfg.tcpPort = cfg.dataPort = cfg.filePort = 0;
        cfg.replyPort = reply;
        robot = std::make_unique<sim::VirtualRobot>(cfg);
        std::string why;
        ASSERT_TRUE(robot->Start(&why)) << why;
        // What ./run passes: --robot 127.0.0.1 and the robot's ports as run-only settings.
        auto run = app::RunSettings::Install();
        run->PointAtRobot("127.0.0.1");
        run->Override(protocol::NetSettings::REPLY_PORT_KEY, std::to_string(reply));
        run->Override(protocol::NetSettings::BROADCAST_PORT_KEY, std::to_string(robot->ports().discovery));
        run->Override(protocol::NetSettings::TCP_PORT_KEY, std::to_string(robot->ports().tcp));
        run->Override(protocol::NetSettings::ROBOT_DATA_PORT_KEY, std::to_string(robot->ports().data));
        run->Override(protocol::NetSettings::LOCAL_8890_PORT_KEY, "0");
        run->Override("host_file_port", std::to_string(robot->ports().file));
    }

    bool mainRead = false;
    std::vector<std::string> missingWhenMainRead{"(main not read)"};
    bool toolsWhenMainRead = false, musicWhenMainRead = false;
    std::vector<std::string> updateViewNotes;
    std::unique_ptr<sim::VirtualRobot> robot;
};

TEST_F(AppStartTest, EveryServiceExistsBeforeTheFirstStartsAndTheScriptHostComesLast) {
    app::EntryOptions opts;
    opts.desktopHost = false;
    ApplicationEntry* entry = EntryScene::Create(opts);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(EntryScene::ServiceNames().size(), 17u);
    // Created, not started: no frame has run.
    EXPECT_TRUE(EntryScene::MissingServices().empty()) << ::testing::PrintToString(EntryScene::MissingServices());
    // Each on a scene object of its own name (the host calls RecvDataManager back by it).
    for (const auto& name : EntryScene::ServiceNames()) {
        if (name == "UIManager") continue;  // its object is the UI root
        EXPECT_NE(engine::Scene::Current().Find(name), nullptr) << name;
    }
    EXPECT_EQ(scripting::LuaMgr::instance(), nullptr);
    EXPECT_EQ(app::Tools::instance(), nullptr);

    Frames(1);  // the services start; the entry service adds the script host, Tools and Music
    auto* lua = scripting::LuaMgr::instance();
    ASSERT_NE(lua, nullptr);
    EXPECT_EQ(lua->gameObject(), entry->gameObject());
    std::vector<std::string> order;
    for (const auto& c : entry->gameObject()->components()) {
        if (dynamic_cast<ApplicationEntry*>(c.get())) order.push_back("ApplicationEntry");
        if (dynamic_cast<scripting::LuaMgr*>(c.get())) order.push_back("LuaMgr");
        if (dynamic_cast<app::Tools*>(c.get())) order.push_back("Tools");
        if (dynamic_cast<app::Music*>(c.get())) order.push_back("Music");
    }
    EXPECT_EQ(order, (std::vector<std::string>{"ApplicationEntry", "LuaMgr", "Tools", "Music"}));

    Frames(2);  // the script host starts and reads "main"
    ASSERT_TRUE(mainRead);
    EXPECT_TRUE(missingWhenMainRead.empty()) << ::testing::PrintToString(missingWhenMainRead);
    EXPECT_TRUE(toolsWhenMainRead);
    EXPECT_TRUE(musicWhenMainRead);
}

TEST_F(AppStartTest, StartOpensAndClosesTheUpdateViewAndSetsTheScreen) {
    WatchUpdateView();
    app::EntryOptions opts;
    opts.desktopHost = false;
    EntryScene::Create(opts);
    EXPECT_TRUE(updateViewNotes.empty());
    Frames(1);
    ASSERT_GE(updateViewNotes.size(), 2u) << ::testing::PrintToString(updateViewNotes);
    EXPECT_EQ(updateViewNotes[0], ui::UIManager::OPEN);
    EXPECT_EQ(updateViewNotes[1], ui::UIManager::CLOSE);
    EXPECT_EQ(engine::Screen::targetFrameRate, 30);
    EXPECT_EQ(engine::Screen::sleepTimeout, -1);
}

TEST_F(AppStartTest, PasswordSettingSwitchesAllLogging) {
    struct Case {
        const char* password;
        bool logs;
    };
    for (const Case& c : {Case{"", false}, Case{"1234", true}}) {
        SCOPED_TRACE(std::string("password \"") + c.password + "\"");
        engine::Scene::Current().Reset();
        EntryScene::Shutdown();
        shell::DebugUtil::DeleteLogFile();
        engine::PlayerPrefs::SetString(ApplicationEntry::PASSWORD_KEY, c.password);
        bbtest::LogCapture cap;  // logging on, as a service might find it before the switch
        app::EntryOptions opts;
        opts.desktopHost = false;  // nothing here needs a socket
        EntryScene::Create(opts);
        Frames(30);  // the start, the resource check, the script host
        const std::string file = shell::DebugUtil::GetLogFilePath();
        if (c.logs) {
            EXPECT_FALSE(cap.Lines().empty());
            EXPECT_TRUE(std::filesystem::exists(file));
            EXPECT_FALSE(shell::DebugUtil::GetLogContent().empty());
        } else {
            EXPECT_TRUE(cap.Lines().empty()) << cap.Joined();
            EXPECT_FALSE(std::filesystem::exists(file)) << shell::DebugUtil::GetLogContent();
        }
    }
}

TEST_F(AppStartTest, ConnectsToAVirtualRobotOnLoopbackAtStart) {
    StartRobotAndPointAtIt();

    app::EntryOptions opts;
    opts.connectAtStart = true;
    EntryScene::Create(opts);
    auto* status = app::ConnectionStatus::instance();
    ASSERT_NE(status, nullptr);
    Frames(1);
    EXPECT_EQ(status->state(), app::ConnectionStatus::State::None);

    auto* sc = connection::ScanningController::instance();
    auto* rdm = host::RecvDataManager::instance();
    ASSERT_TRUE(sc && rdm);
    ASSERT_TRUE(Pump([&] { return rdm->IsConnected() && robot->HeartbeatsAnswered() >= 1; }))
        << "connected " << sc->connected() << ", broadcasts " << sc->BroadcastsSent();
    EXPECT_EQ(sc->ip, "127.0.0.1");
    EXPECT_LE(sc->BroadcastsSent(), sc->maxBroadcasts);
    EXPECT_EQ(status->state(), app::ConnectionStatus::State::Connected);
    // The robot heard from the app only on loopback, and took it for the app it is.
    bool sawHotspot = false;
    for (const auto& f : robot->Received()) sawHotspot = sawHotspot || (f.first == 0 && f.second == 0);
    EXPECT_TRUE(sawHotspot);
}

TEST_F(AppStartTest, AConnectionAttemptConnectsOrSaysNoRobotWasFound) {
    using State = app::ConnectionStatus::State;
    StartRobotAndPointAtIt();
    EntryScene::Create(app::EntryOptions{});
    auto* status = app::ConnectionStatus::instance();
    ASSERT_NE(status, nullptr);
    Frames(2);
    auto* rdm = host::RecvDataManager::instance();

    // Nobody answers on this port: the attempt ends with "no robot found".
    const uint16_t silent = FreeUdpPort();
    app::RunSettings::Install()->Override(protocol::NetSettings::BROADCAST_PORT_KEY, std::to_string(silent));
    auto* sc = connection::ScanningController::instance();
    sc->maxBroadcasts = 2;
    sc->broadcastIntervalMs = 50;
    status->Connect();
    EXPECT_EQ(status->state(), State::Connecting);
    ASSERT_TRUE(Pump([&] { return status->state() == State::NotFound; }));
    EXPECT_FALSE(rdm->IsConnected());

    // The robot's port again: the next press connects.
    app::RunSettings::Install()->Override(protocol::NetSettings::BROADCAST_PORT_KEY,
                                          std::to_string(robot->ports().discovery));
    status->Reconnect();
    ASSERT_TRUE(Pump([&] { return rdm->IsConnected(); }));
    EXPECT_EQ(status->state(), State::Connected);
    Frames(100);  // past the no-reply check: it leaves a connection alone
    EXPECT_EQ(status->state(), State::Connected);
}

}  // namespace
