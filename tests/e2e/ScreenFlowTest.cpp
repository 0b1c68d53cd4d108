// The screen flow of the scripts walked as a child walks it, with taps and keys on the
// hand-driven loop: start (the update view) -> home -> robot choice -> connection view ->
// hotspot connection to an in-process virtual robot on loopback -> editor -> back home. The
// editor is a stand-in layout placed where the resource manager looks first.
#include <gtest/gtest.h>

#include <filesystem>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>

#include "app/AppFlow.h"
#include "app/RemoteControlView.h"
#include "connection/ScanningView.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Canvas.h"
#include "protocol/MessageConf.h"
#include "resources/DownloadView.h"
#include "resources/ResUtil.h"
#include "shell/Adapter.h"
#include "shell/Facade.h"
#include "support/AppScreens.h"
#include "ui/PasswordView.h"
#include "ui/PopupView.h"

namespace {

namespace fs = std::filesystem;
using app::ConnectionStatus;
using connection::ScanningView;
using State = ConnectionStatus::State;

constexpr const char* EDITOR = "Scratch/ui/scratch_programming_view";

class ScreenFlowTest : public bbtest::AppScreensTest {
protected:
    // The editor's place: the packaged resources seen through a directory of links, with a plain
    // view (and a white page) at the editor's path, or nothing there (`missing`). Set before the
    // app starts.
    void PlaceEditorStandIn(bool missing = false) {
        if (!overlay) {
            overlay = std::make_unique<bbtest::TempDir>("bbpackaged");
            const fs::path source = fs::path(bbtest::SourceDir()) / "resources";
            const fs::path file = overlay->path() / (std::string(EDITOR) + ".json");
            // Links for everything, except along the stand-in's own folders.
            std::function<void(const fs::path&, const fs::path&)> mirror = [&](const fs::path& from, const fs::path& to) {
                fs::create_directories(to);
                if (!fs::exists(from)) return;
                for (const auto& e : fs::directory_iterator(from)) {
                    const fs::path target = to / e.path().filename();
                    const std::string rel = fs::relative(target, overlay->path()).string();
                    if (std::string(EDITOR).rfind(rel + "/", 0) == 0) mirror(e.path(), target);
                    else if (target != file) fs::create_symlink(e.path(), target);
                }
            };
            mirror(source, overlay->path());
            fs::create_directories(file.parent_path());
            if (!missing)
                std::ofstream(file) << R"({"name": "scratch_programming_view",
                "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                "components": [{"type": "Canvas"}, {"type": "CanvasScaler"}, {"type": "BaseView"}],
                "children": [{"name": "Page", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                              "components": [{"type": "Image", "color": "#FFFFFF"}]}]})";
            if (const char* old = std::getenv("BOTBLOCKS_RESOURCES")) oldResources = old;
            setenv("BOTBLOCKS_RESOURCES", overlay->str().c_str(), 1);
        }
    }
    void TearDown() override {
        bbtest::AppScreensTest::TearDown();
        if (overlay) setenv("BOTBLOCKS_RESOURCES", oldResources.c_str(), 1);
    }
    std::unique_ptr<bbtest::TempDir> overlay;
    std::string oldResources;
    bool IsOpen(const std::string& path) const { return ui::UIManager::instance()->GetView(path) != nullptr; }
    // The view the child sees: the open view with the highest sorting order.
    std::string Front() const {
        std::string best = "(none)";
        int order = -1;
        for (const std::string path : {std::string(app::HomeView::PATH), std::string(ScanningView::PATH),
                                       std::string(ui::PasswordView::PATH), std::string("ui/component/popup_view"),
                                       std::string(EDITOR), std::string(app::RemoteControlView::PATH)}) {
            auto* v = ui::UIManager::instance()->GetView(path);
            if (v && v->canvas && v->canvas->sortingOrder > order) {
                best = path;
                order = v->canvas->sortingOrder;
            }
        }
        return best;
    }
    std::vector<std::string> notes;  // "path type", in order
};

TEST_F(ScreenFlowTest, StartHomeRobotConnectionViewHotspotEditorAndBackHome) {
    StartRobot(8);
    PlaceEditorStandIn();
    // A bus before the scene: the test hears every view of the start.
    auto* bus = engine::GameObject::Create("Facade")->AddComponent<shell::Facade>();
    for (const char* path : {resources::DownloadView::PREFAB_PATH, app::HomeView::PATH})
        bus->RegisterObserver(path, shell::NotifyHandler([this, path](const shell::INotificationPtr& n) {
                                  notes.push_back(std::string(path) + " " + n->Type());
                                  return true;
                              }));
    StartApp();
    // The update view came and went before the home screen opened.
    ASSERT_GE(notes.size(), 3u);
    EXPECT_EQ(notes[0], std::string(resources::DownloadView::PREFAB_PATH) + " open");
    EXPECT_EQ(notes[1], std::string(resources::DownloadView::PREFAB_PATH) + " close");
    EXPECT_EQ(notes.back(), std::string(app::HomeView::PATH) + " open");
    EXPECT_EQ(Front(), app::HomeView::PATH);

    // The robot: X2, then back to W0, the model of the virtual robot.
    Tap(HomeElement("Robots/Robot1"));
    Tap(HomeElement("Robots/Robot0"));
    EXPECT_EQ(protocol::MessageConf::machineType(), 8);

    // The connection view, closed with Escape, then again.
    Tap(HomeElement("Actions/ConnectBtn"));
    EXPECT_EQ(Front(), ScanningView::PATH);
    Key("Escape");
    Frames(1);
    EXPECT_FALSE(IsOpen(ScanningView::PATH));
    EXPECT_EQ(Front(), app::HomeView::PATH);
    Tap(HomeElement("Actions/ConnectBtn"));
    auto* view = ui::UIManager::instance()->GetView<ScanningView>(ScanningView::PATH);
    ASSERT_NE(view, nullptr);
    Tap(view->hotspotBtn->gameObject());
    Frames(1);
    EXPECT_FALSE(IsOpen(ScanningView::PATH));
    EXPECT_EQ(StatusLine(), ui::Localization::Get("ui.robot_status.connecting"));
    ASSERT_TRUE(Pump([&] { return Status()->state() == State::Connected; }))
        << "state " << int(Status()->state()) << ", line " << StatusLine();
    EXPECT_EQ(StatusLine(), "Connected to 127.0.0.1");
    EXPECT_GE(robot->HeartbeatsAnswered(), 1);

    // The editor: "new project" asks the view manager for it.
    Tap(HomeElement("Actions/NewProjectBtn"));
    ASSERT_TRUE(IsOpen(EDITOR));
    EXPECT_EQ(Front(), EDITOR);
    EXPECT_EQ(Lua("require('ScreenFlow').screen"), "editor");
    EXPECT_EQ(Lua("require('ScreenFlow').projectFile"), "nil");
    // The editor needs a robot: the connection view over it; back closes that first.
    EXPECT_EQ(Lua("require('ScreenFlow').NeedRobot()"), "true");
    EXPECT_EQ(Front(), ScanningView::PATH);
    Key("Escape");
    Frames(1);
    EXPECT_EQ(Front(), EDITOR);

    // Back home; the robot stays connected.
    Key("Escape");
    Frames(1);
    EXPECT_FALSE(IsOpen(EDITOR));
    EXPECT_EQ(Front(), app::HomeView::PATH);
    EXPECT_EQ(Lua("require('ScreenFlow').screen"), "home");
    EXPECT_EQ(Status()->state(), State::Connected);
    // "open project" goes to the editor with the project list.
    Tap(HomeElement("Actions/OpenProjectBtn"));
    EXPECT_EQ(Front(), EDITOR);
    EXPECT_EQ(Lua("require('ScreenFlow').projectFile"), "open");
}

TEST_F(ScreenFlowTest, BackClosesThePopupFirstThenTheDialogAndNeverTheHomeScreen) {
    StartApp();
    Tap(HomeElement("Actions/ConnectBtn"));
    bool cancelled = false;
    ui::PopupView::OpenView("Notice", "A question", ui::PopupType::OkCancelType, nullptr, [&] { cancelled = true; });
    Frames(1);
    EXPECT_EQ(Front(), "ui/component/popup_view");
    Key("Escape");
    Frames(1);
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(Front(), ScanningView::PATH);
    Key("AC Back");  // the system back key
    Frames(1);
    EXPECT_EQ(Front(), app::HomeView::PATH);
    Key("Escape");
    Frames(1);
    EXPECT_EQ(Front(), app::HomeView::PATH);
}

TEST_F(ScreenFlowTest, WithoutTheEditorATapOnNewProjectShowsATipAndStaysHome) {
    PlaceEditorStandIn(true);
    StartApp();
    Tap(HomeElement("Actions/NewProjectBtn"));
    EXPECT_FALSE(IsOpen(EDITOR));
    EXPECT_EQ(Lua("require('Popup').lastToast"), ui::Localization::Get("ui.home.editor_missing"));
    EXPECT_EQ(Front(), app::HomeView::PATH);
    EXPECT_EQ(Lua("require('ScreenFlow').screen"), "home");
}

TEST_F(ScreenFlowTest, FiveQuickTapsOnTheTitleOpenThePasswordView) {
    StartApp();
    for (int i = 0; i < 4; ++i) Tap(HomeElement("TitleBar/Title"));
    EXPECT_FALSE(IsOpen(ui::PasswordView::PATH));
    Tap(HomeElement("TitleBar/Title"));
    EXPECT_EQ(Front(), ui::PasswordView::PATH);
    Key("Escape");
    Frames(1);
    EXPECT_FALSE(IsOpen(ui::PasswordView::PATH));
}

TEST_F(ScreenFlowTest, AProjectFileOnTheCommandLineGoesToTheEditorAndAMissingOneIsDropped) {
    bbtest::TempDir dir("bbproject");
    const std::string project = (dir / "robot_dance.json").string();
    std::ofstream(project) << "{}";
    app::EntryOptions opts = DefaultOptions();
    opts.projectFile = project;
    PlaceEditorStandIn();
    StartApp(1280, 800, "English", opts);
    EXPECT_EQ(app::AppFlow::projectFile(), project);
    EXPECT_EQ(Lua("require('ScreenFlow').projectFile"), project);
    EXPECT_EQ(Front(), EDITOR);

    engine::Scene::Current().Reset();
    app::EntryScene::Shutdown();
    opts.projectFile = (dir / "not_there.json").string();
    StartApp(1280, 800, "English", opts);
    EXPECT_EQ(app::AppFlow::projectFile(), "");
    EXPECT_EQ(Front(), app::HomeView::PATH);
}

TEST_F(ScreenFlowTest, AScriptGivenOnTheCommandLineRunsOnceAfterStartWithTheAppsClasses) {
    bbtest::TempDir dir("bbscript");
    const std::string file = (dir / "automation.lua").string();
    std::ofstream(file) << "Automation = (Automation or 0) + 1\n"
                           "AutomationSawHome = UIManager.GetView('ui/home/home_view') ~= nil\n"
                           "AutomationState = ConnectionStatus.state\n"
                           "ConnectionStatus.Connect()\n";
    app::EntryOptions opts = DefaultOptions();
    opts.scriptFile = file;
    StartApp(1280, 800, "English", opts);
    Frames(5);
    EXPECT_TRUE(app::AppFlow::scriptRan());
    EXPECT_EQ(Lua("Automation"), "1");
    EXPECT_EQ(Lua("AutomationSawHome"), "true");
    EXPECT_EQ(Lua("AutomationState"), std::to_string(int(State::None)));
    EXPECT_EQ(Status()->state(), State::Connecting);  // the script's call reached the app
}

}  // namespace

namespace {

// The controller scene: held arrows drive the virtual robot, letting go stops it, the eye lights
// change, and the way back returns to the scene it came from.
TEST_F(ScreenFlowTest, TheRemoteControlDrivesTheRobotWhileAnArrowIsHeld) {
    StartRobot(8);
    app::EntryOptions opts = DefaultOptions();
    opts.desktopHost = true;  // live commands go out through the host, as in the app
    opts.connectAtStart = true;
    StartApp(1280, 800, "English", opts);
    ASSERT_TRUE(Pump([&] { return Status()->state() == State::Connected; }));

    shell::Adapter::SwitchScene(app::RemoteControlView::SCENE);  // the editor's controller button
    Frames(2);
    auto* remote = ui::UIManager::instance()->GetView<app::RemoteControlView>(app::RemoteControlView::PATH);
    ASSERT_NE(remote, nullptr);
    EXPECT_EQ(Front(), app::RemoteControlView::PATH);
    EXPECT_EQ(remote->statusText->text(), "Connected to 127.0.0.1");

    using Motion = sim::SimRobot::Motion;
    const engine::Vector2 forward = Centre(remote->forwardBtn->gameObject());
    engine::Input::InjectPointerDown(forward, 2);  // a finger held on the arrow
    ASSERT_TRUE(Pump([&] { return robot->LiveRobot().motion == Motion::Move; }));
    EXPECT_EQ(robot->LiveRobot().direction, 0);
    EXPECT_EQ(robot->LiveRobot().speed, app::RemoteControlView::MOVE_SPEED);
    Frames(20);  // still held: still driving
    EXPECT_EQ(robot->LiveRobot().motion, Motion::Move);
    engine::Input::InjectPointerUp(forward, 2);
    ASSERT_TRUE(Pump([&] { return robot->LiveRobot().motion == Motion::None; }));

    const engine::Vector2 right = Centre(remote->rightBtn->gameObject());
    engine::Input::InjectPointerDown(right, 2);
    ASSERT_TRUE(Pump([&] { return robot->LiveRobot().motion == Motion::Rotate; }));
    EXPECT_EQ(robot->LiveRobot().direction, 1);
    engine::Input::InjectPointerUp(right, 2);
    ASSERT_TRUE(Pump([&] { return robot->LiveRobot().motion == Motion::None; }));

    Tap(remote->eyesBtn->gameObject());
    Tap(remote->eyesBtn->gameObject());
    ASSERT_TRUE(Pump([&] { return robot->LiveRobot().eyeLed.color == 2; }));

    // The way back: the scene it came from, with "cerida" as the last scene for the editor.
    Tap(remote->backBtn->gameObject());
    Frames(2);
    EXPECT_FALSE(IsOpen(app::RemoteControlView::PATH));
    EXPECT_EQ(shell::Adapter::lastSceneName, app::RemoteControlView::SCENE);
    EXPECT_EQ(Front(), app::HomeView::PATH);
}

TEST_F(ScreenFlowTest, WithoutARobotTheRemoteControlSaysSoAndSendsNothing) {
    StartApp();
    shell::Adapter::SwitchScene(app::RemoteControlView::SCENE);
    Frames(2);
    auto* remote = ui::UIManager::instance()->GetView<app::RemoteControlView>(app::RemoteControlView::PATH);
    ASSERT_NE(remote, nullptr);
    Tap(remote->forwardBtn->gameObject());
    EXPECT_EQ(remote->driving(), app::RemoteControlView::Drive::None);
    EXPECT_EQ(Lua("require('Popup').lastToast"), ui::Localization::Get("ui.controller.no_robot"));
    Key("Escape");  // back, like its own button
    Frames(1);
    EXPECT_FALSE(IsOpen(app::RemoteControlView::PATH));
}

}  // namespace

namespace {

// A robot that stops answering: "lost" on screen after the heartbeat time-out, then the app tries
// again by itself and is back once the robot answers.
TEST_F(ScreenFlowTest, ALostRobotIsShownAndComesBackByItselfOnARetry) {
    StartRobot(8);
    app::EntryOptions opts = DefaultOptions();
    opts.connectAtStart = true;
    StartApp(1280, 800, "English", opts);
    ASSERT_TRUE(Pump([&] { return Status()->state() == State::Connected; }));
    std::vector<State> seen;
    auto watch = [&seen](State s) { seen.push_back(s); };
    Status()->onChanged.Add(watch);

    robot->SetSilent(true);
    ASSERT_TRUE(Pump([&] { return Status()->state() == State::Lost; }));
    EXPECT_EQ(StatusLine(), ui::Localization::Get("ui.robot_status.lost"));
    EXPECT_TRUE(HomeElement("StatusBar/ReconnectBtn")->activeInHierarchy());
    EXPECT_TRUE(Status()->retryPending());

    robot->SetSilent(false);
    ASSERT_TRUE(Pump([&] { return Status()->state() == State::Connected; }));
    Status()->onChanged.Remove(watch);
    EXPECT_NE(std::find(seen.begin(), seen.end(), State::Reconnecting), seen.end());
    EXPECT_EQ(StatusLine(), "Connected to 127.0.0.1");
    EXPECT_FALSE(HomeElement("StatusBar/ReconnectBtn")->activeInHierarchy());
    EXPECT_FALSE(Status()->retryPending());
}

}  // namespace
