// "Play without a robot", walked as a child walks it with taps on the real layouts: the home
// screen (or the connection view) starts the virtual robot inside the app, the status line and a
// tip say that it is the virtual one, the robot view opens as a panel beside the screen, and a
// real attempt afterwards stops the virtual robot and reaches the real one.
#include <gtest/gtest.h>

#include "app/RemoteControlView.h"
#include "app/virtualrobot/RobotPanel.h"
#include "app/virtualrobot/RobotView.h"
#include "app/virtualrobot/VirtualRobotService.h"
#include "connection/ScanningView.h"
#include "platform/engine/store/PlayerPrefs.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Canvas.h"
#include "protocol/NetSettings.h"
#include "support/AppScreens.h"
#include "support/UiTestSupport.h"

namespace {

using app::ConnectionStatus;
using app::virtualrobot::RobotPanel;
using app::virtualrobot::VirtualRobotService;
using State = ConnectionStatus::State;

class VirtualRobotChoiceTest : public bbtest::AppScreensTest {
protected:
    std::string Text(const std::string& key) { return ui::Localization::Get(key); }
    VirtualRobotService* Service() { return VirtualRobotService::instance(); }
    RobotPanel* Panel() { return ui::UIManager::instance()->GetView<RobotPanel>(RobotPanel::PATH); }
    std::string Toast() { return Lua("require('Popup').lastToast"); }
    // Pumps until the app is connected to the virtual robot; call through ASSERT_NO_FATAL_FAILURE.
    void ConnectVirtual() {
        ASSERT_TRUE(Pump([&] { return Status()->state() == State::Connected && Service()->IsConnectedRobotVirtual(); }))
            << "state " << ConnectionStatus::TextKey(Status()->state());
    }
};

TEST_F(VirtualRobotChoiceTest, HomePlayWithoutARobotConnectsToTheVirtualOneAndOpensTheRobotView) {
    StartApp();
    ASSERT_NE(Service(), nullptr);
    EXPECT_FALSE(Service()->IsRunning());

    Tap(HomeElement("VirtualBar/PlayVirtualBtn"));
    ASSERT_TRUE(Service()->IsRunning());
    EXPECT_EQ(Status()->state(), State::Connecting);
    EXPECT_EQ(StatusLine(), Text("ui.virtual_robot.connecting"));
    ASSERT_NO_FATAL_FAILURE(ConnectVirtual());
    EXPECT_EQ(StatusLine(), "Connected to the virtual robot");
    EXPECT_EQ(Toast(), "Connected to the virtual robot");
    EXPECT_EQ(connection::ScanningController::instance()->ip, "127.0.0.1");

    // The robot view over the right side; the home screen beside it still answers.
    Tap(HomeElement("Robots/Robot1"));
    Tap(HomeElement("VirtualBar/RobotViewBtn"));
    ASSERT_NE(Panel(), nullptr);
    ASSERT_NE(Panel()->robotView(), nullptr);
    EXPECT_GT(Panel()->canvas->sortingOrder, Home()->canvas->sortingOrder);
    // Below the screen's top bar: 668 x 604 units of room for the 640 x 588 view.
    EXPECT_NEAR(Panel()->fitScale(), 604.f / 588.f, 0.01f);

    // It shows the live robot: moved on the robot's side, it moves on screen in the next frame.
    auto* robot = Panel()->robotView()->robot;
    const engine::Vector2 before = robot->anchoredPosition();
    Service()->PlaceRobot(30, 0, 90);
    Frames(1);
    EXPECT_GT(robot->anchoredPosition().x - before.x, 10.f);
    EXPECT_NEAR(robot->localRotation(), 90.f, 0.5f);

    // Tapping the robot model beside the panel still works; back closes the panel.
    Tap(HomeElement("Robots/Robot0"));
    EXPECT_EQ(Home()->chosenRobot(), 0);
    Key("Escape");
    Frames(1);
    EXPECT_EQ(Panel(), nullptr);
    // And it opens again from the script call the editor makes.
    EXPECT_EQ(Lua("ScreenFlow.ShowRobotView()"), "true");
    ASSERT_NE(Panel(), nullptr);
    Tap(Panel()->closeBtn->gameObject());
    EXPECT_EQ(Panel(), nullptr);
}

TEST_F(VirtualRobotChoiceTest, ARealAttemptAfterTheVirtualRobotStopsItAndReachesTheRealOne) {
    StartRobot(8);  // a robot "on the network" (loopback) that the stored settings name
    const int realTcp = engine::PlayerPrefs::GetInt(protocol::NetSettings::TCP_PORT_KEY);
    StartApp();

    // The connection view's own "Play without a robot".
    Tap(HomeElement("Actions/ConnectBtn"));
    auto* view = ui::UIManager::instance()->GetView<connection::ScanningView>(connection::ScanningView::PATH);
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->virtualBtn, nullptr);
    Tap(view->virtualBtn->gameObject());
    EXPECT_EQ(ui::UIManager::instance()->GetView(connection::ScanningView::PATH), nullptr);
    ASSERT_TRUE(Service()->IsRunning());
    ASSERT_NO_FATAL_FAILURE(ConnectVirtual());
    EXPECT_NE(engine::PlayerPrefs::GetInt(protocol::NetSettings::TCP_PORT_KEY), realTcp);
    EXPECT_EQ(robot->HeartbeatsAnswered(), 0);

    // Now the real robot: the virtual one gives way before the attempt reads the settings.
    Tap(HomeElement("Actions/ConnectBtn"));
    view = ui::UIManager::instance()->GetView<connection::ScanningView>(connection::ScanningView::PATH);
    ASSERT_NE(view, nullptr);
    Tap(view->hotspotBtn->gameObject());
    EXPECT_FALSE(Service()->IsRunning());
    EXPECT_EQ(engine::PlayerPrefs::GetInt(protocol::NetSettings::TCP_PORT_KEY), realTcp);
    EXPECT_EQ(Status()->state(), State::Connecting);
    EXPECT_EQ(StatusLine(), Text("ui.robot_status.connecting"));
    ASSERT_TRUE(Pump([&] { return Status()->state() == State::Connected && robot->HeartbeatsAnswered() > 0; }))
        << "state " << ConnectionStatus::TextKey(Status()->state());
    EXPECT_EQ(StatusLine(), "Connected to 127.0.0.1");
    EXPECT_FALSE(Service()->IsConnectedRobotVirtual());
}

// Live commands through the host reach the virtual robot, and the panel beside the remote control
// shows it driving while the arrow is held.
TEST_F(VirtualRobotChoiceTest, ThePanelShowsTheLiveRobotDrivenFromTheRemoteControl) {
    app::EntryOptions opts = DefaultOptions();
    opts.desktopHost = true;  // live commands go out through the host, as in the app
    StartApp(1280, 800, "English", opts);
    Tap(HomeElement("VirtualBar/PlayVirtualBtn"));
    ASSERT_NO_FATAL_FAILURE(ConnectVirtual());

    shell::Adapter::SwitchScene(app::RemoteControlView::SCENE);
    Frames(2);
    auto* remote = ui::UIManager::instance()->GetView<app::RemoteControlView>(app::RemoteControlView::PATH);
    ASSERT_NE(remote, nullptr);
    EXPECT_EQ(remote->statusText->text(), "Connected to the virtual robot");
    EXPECT_EQ(Lua("ScreenFlow.ShowRobotView()"), "true");
    ASSERT_NE(Panel(), nullptr);
    ASSERT_NE(Panel()->robotView(), nullptr);
    auto* shown = Panel()->robotView()->robot;
    const float startX = shown->anchoredPosition().x;

    using Motion = sim::SimRobot::Motion;
    const engine::Vector2 forward = Centre(remote->forwardBtn->gameObject());
    engine::Input::InjectPointerDown(forward, 2);  // a finger held on the arrow, beside the panel
    ASSERT_TRUE(Pump([&] { return Service()->RobotNow().motion == Motion::Move; }));
    Frames(50, 0.02);  // one second of driving
    EXPECT_GT(shown->anchoredPosition().x - startX, 5.f) << "the robot on screen did not move";
    engine::Input::InjectPointerUp(forward, 2);
    ASSERT_TRUE(Pump([&] { return Service()->RobotNow().motion == Motion::None; }));
    Frames(1);
    const float stoppedX = shown->anchoredPosition().x;
    Frames(25, 0.02);
    EXPECT_FLOAT_EQ(shown->anchoredPosition().x, stoppedX);
}

// The robot view opened from the home screen, as a child sees it.
struct PanelShot {
    const char* language;
    const char* lang;
    int w, h;
    std::string Name() const {
        return std::string("robot_panel_") + lang + "_" + std::to_string(w) + "x" + std::to_string(h);
    }
};
void PrintTo(const PanelShot& s, std::ostream* os) { *os << s.Name(); }
class RobotPanelPictureTest : public VirtualRobotChoiceTest, public ::testing::WithParamInterface<PanelShot> {};

TEST_P(RobotPanelPictureTest, MatchesReference) {
    const PanelShot& s = GetParam();
    StartApp(s.w, s.h, s.language);
    Tap(HomeElement("VirtualBar/PlayVirtualBtn"));
    ASSERT_NO_FATAL_FAILURE(ConnectVirtual());
    NoFirmwareOffer();
    Tap(HomeElement("VirtualBar/RobotViewBtn"));
    ASSERT_NE(Panel(), nullptr);
    Frames(300, 0.02);  // past the tip and every fade
    renderer->Render();
    EXPECT_EQ(bbtest::CompareWithReference(*renderer, "screens/" + s.Name(), 0.01), "");
}

INSTANTIATE_TEST_SUITE_P(Panel, RobotPanelPictureTest,
                         ::testing::Values(PanelShot{"English", "en", 1280, 800}, PanelShot{"English", "en", 800, 1280},
                                           PanelShot{"ChineseSimplified", "zh", 1280, 800},
                                           PanelShot{"ChineseSimplified", "zh", 800, 1280}),
                         [](const auto& info) { return info.param.Name(); });

}  // namespace
