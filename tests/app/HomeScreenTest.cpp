// The home screen and the connection states on it, driven on the hand-driven loop with taps and
// with the connect reports and robot replies the app gets.
#include <gtest/gtest.h>

#include "support/AppScreens.h"
#include "connection/ScanningComponent.h"
#include "connection/ScanningView.h"
#include "host/RecvDataManager.h"
#include "platform/engine/store/PlayerPrefs.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Toggle.h"
#include "protocol/ConnectionResponses.h"
#include "protocol/MessageConf.h"
#include "shell/Facade.h"
#include "shell/Notification.h"
#include "support/LogCapture.h"
#include "support/UiTestSupport.h"

namespace {

using app::ConnectionStatus;
using State = ConnectionStatus::State;

class HomeScreenTest : public bbtest::AppScreensTest {
protected:
    std::string Text(const std::string& key) { return ui::Localization::Get(key); }
    void Report(const char* what) { host::RecvDataManager::instance()->Platform2Holm_OnConnectResultCB(what); }
    bool ReconnectShown() {
        auto* b = HomeElement("StatusBar/ReconnectBtn");
        return b && b->activeInHierarchy();
    }
};

TEST_F(HomeScreenTest, ChoosingARobotSetsTheMachineTypeAndIsRememberedNextTime) {
    StartApp();
    auto* sc = connection::ScanningController::instance();
    EXPECT_EQ(Home()->chosenRobot(), 0);
    Tap(HomeElement("Robots/Robot1"));  // X2
    EXPECT_EQ(Home()->chosenRobot(), 1);
    EXPECT_EQ(protocol::MessageConf::machineType(), 107);
    EXPECT_EQ(sc->machineType, 107);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("lastMachineIndex"), 1);
    EXPECT_TRUE(Home()->robotToggles[1]->isOn());
    EXPECT_FALSE(Home()->robotToggles[0]->isOn());
    // Every frame from now on carries it: the attempt stores it as the selected type.
    sc->HotspotUdpConnect();
    EXPECT_EQ(engine::PlayerPrefs::GetInt("selectMachineType"), 107);

    // The next start comes back to it, in the controller too.
    engine::Scene::Current().Reset();
    app::EntryScene::Shutdown();
    StartApp();
    EXPECT_EQ(Home()->chosenRobot(), 1);
    EXPECT_EQ(connection::ScanningController::instance()->machineType, 107);
}

TEST_F(HomeScreenTest, TheMachineTypeGivenForTheRunChoosesItsModel) {
    run->Override("selectMachineType", "16");  // what ./run passes for a Q5 robot
    StartApp();
    EXPECT_EQ(Home()->chosenRobot(), 2);
    EXPECT_EQ(connection::ScanningController::instance()->machineType, 16);
}

TEST_F(HomeScreenTest, EachConnectionStateShowsOnTheStatusLineInTheFrameItHappens) {
    StartApp();
    std::vector<std::pair<State, std::string>> seen;  // the state and the line as a child sees it
    auto watch = [&](State s) { seen.emplace_back(s, StatusLine()); };
    EXPECT_EQ(StatusLine(), Text("ui.robot_status.none"));

    Tap(HomeElement("Actions/ConnectBtn"));
    ASSERT_NE(ui::UIManager::instance()->GetView(connection::ScanningView::PATH), nullptr);
    Status()->onChanged.Add(watch);
    auto* view = ui::UIManager::instance()->GetView<connection::ScanningView>(connection::ScanningView::PATH);
    Tap(view->hotspotBtn->gameObject());
    Status()->onChanged.Remove(watch);
    EXPECT_EQ(Status()->state(), State::Connecting);
    EXPECT_EQ(StatusLine(), Text("ui.robot_status.connecting"));
    EXPECT_TRUE(Home()->scanning->show());

    // The robot says no: its refusal, on screen and as a tip, in the frame of the reply.
    auto reply = std::make_shared<protocol::HotspotResponse>();
    reply->connectable = false;
    shell::Facade::Instance()->SendNotification("HotspotResponse", reply);
    EXPECT_EQ(Status()->state(), State::Refused);
    EXPECT_EQ(StatusLine(), Text("ui.robot_status.refused"));
    EXPECT_EQ(Lua("require('Popup').lastToast"), Text("ui.robot_status.refused"));
    EXPECT_FALSE(Home()->scanning->show());
    EXPECT_TRUE(ReconnectShown());

    connection::ScanningController::instance()->ip = "127.0.0.1";
    Report("Connect");
    EXPECT_EQ(StatusLine(), "Connected to 127.0.0.1");
    EXPECT_FALSE(ReconnectShown());
    Report("DisConnect");
    EXPECT_EQ(Status()->state(), State::Lost);
    EXPECT_EQ(StatusLine(), Text("ui.robot_status.lost"));
    EXPECT_EQ(Lua("require('Popup').lastToast"), Text("ui.robot_status.lost"));
    EXPECT_TRUE(ReconnectShown());
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front().first, State::Connecting);
}

TEST_F(HomeScreenTest, NoReplyEndsInNotFoundAfterTheBroadcastWindow) {
    StartApp();
    auto* sc = connection::ScanningController::instance();
    sc->maxBroadcasts = 2;  // window: 2 x 50 ms + 1 s
    Status()->Connect();
    Frames(54, 0.02);  // 1.08 s
    EXPECT_EQ(Status()->state(), State::Connecting);
    Frames(2, 0.02);   // 1.12 s
    EXPECT_EQ(Status()->state(), State::NotFound);
    EXPECT_EQ(StatusLine(), Text("ui.robot_status.not_found"));
    EXPECT_EQ(Lua("require('Popup').lastToast"), Text("ui.robot_status.not_found"));
    // One tap tries again.
    Tap(HomeElement("StatusBar/ReconnectBtn"));
    EXPECT_EQ(Status()->state(), State::Connecting);
}

TEST_F(HomeScreenTest, ALossIsRetriedThreeTimesWithGrowingPausesAndOnlyInFront) {
    StartApp();
    auto* sc = connection::ScanningController::instance();
    sc->maxBroadcasts = 1;  // an unanswered retry is over after 1.05 s
    sc->ip = "127.0.0.1";
    Report("Connect");
    Report("DisConnect");
    ASSERT_EQ(Status()->state(), State::Lost);

    // Retry n comes 2, 4, 8 s after the loss or the failure of the one before.
    double lastFailure = 0, t = 0;
    for (int n = 1; n <= ConnectionStatus::MAX_RETRIES; ++n) {
        SCOPED_TRACE("retry " + std::to_string(n));
        const double wait = ConnectionStatus::FIRST_RETRY_DELAY * (1 << (n - 1));
        while (t + 0.02 < lastFailure + wait - 1e-6) {
            Frames(1, 0.02);
            t += 0.02;
        }
        EXPECT_EQ(Status()->retries(), n - 1) << "too early at " << t;
        Frames(2, 0.02);
        t += 0.04;
        EXPECT_EQ(Status()->retries(), n) << "not yet at " << t;
        EXPECT_EQ(Status()->state(), State::Reconnecting);
        EXPECT_EQ(StatusLine(), "Connecting again… (try " + std::to_string(n) + " of 3)");
        while (Status()->state() == State::Reconnecting && t < 100) {
            Frames(1, 0.02);
            t += 0.02;
        }
        lastFailure = t;
    }
    EXPECT_EQ(Status()->state(), State::NotFound);
    EXPECT_FALSE(Status()->retryPending());
    Frames(1000, 0.02);  // 20 s: nothing more is sent
    EXPECT_EQ(Status()->retries(), ConnectionStatus::MAX_RETRIES);

    // While the app is away a due retry waits for its return.
    Report("Connect");
    Report("DisConnect");
    engine::Input::InjectApplicationPause(true);
    Frames(150, 0.02);  // 3 s
    EXPECT_EQ(Status()->retries(), 0);
    EXPECT_TRUE(Status()->retryPending());
    engine::Input::InjectApplicationPause(false);
    Frames(2, 0.02);
    EXPECT_EQ(Status()->retries(), 1);
}

TEST_F(HomeScreenTest, TheLanguageButtonSwitchesEveryTextOnScreen) {
    StartApp();
    auto* title = HomeElement("TitleBar/Title/Text")->GetComponent<engine::Text>();
    EXPECT_EQ(title->text(), "botblocks");
    Tap(HomeElement("TitleBar/LanguageBtn"));
    EXPECT_EQ(ui::Localization::Language(), "ChineseSimplified");
    EXPECT_EQ(title->text(), "积木编程");
    EXPECT_EQ(StatusLine(), "还没有连接机器人");
    Tap(HomeElement("TitleBar/LanguageBtn"));
    Tap(HomeElement("TitleBar/LanguageBtn"));
    EXPECT_EQ(ui::Localization::Language(), "English");
    EXPECT_EQ(title->text(), "botblocks");

    // The choice is kept: the next start opens in the language chosen last.
    Tap(HomeElement("TitleBar/LanguageBtn"));
    engine::Scene::Current().Reset();
    app::EntryScene::Shutdown();
    ui::Localization::SetLanguage("English");
    StartApp(1280, 800, "");
    EXPECT_EQ(ui::Localization::Language(), "ChineseSimplified");
    EXPECT_EQ(HomeElement("TitleBar/Title/Text")->GetComponent<engine::Text>()->text(), "积木编程");

    // A stored name that is no offered language is ignored.
    engine::PlayerPrefs::SetString("app_language", "../../etc");
    engine::Scene::Current().Reset();
    app::EntryScene::Shutdown();
    ui::Localization::SetLanguage("English");
    StartApp(1280, 800, "");
    EXPECT_EQ(ui::Localization::Language(), "English");
}

TEST_F(HomeScreenTest, ButtonsShowHoverAndPressAndTouchActsAsTheMouse) {
    StartApp();
    auto* go = HomeElement("Actions/NewProjectBtn");
    auto* button = go->GetComponent<engine::Button>();
    const engine::Color normal = button->targetGraphic->color();
    const engine::Vector2 p = Centre(go);
    engine::Input::InjectPointerMove(p, -1);  // the mouse over it
    Frames(1);
    const engine::Color hover = button->targetGraphic->color();
    EXPECT_FALSE(bbtest::ColorNear(hover, normal, 0.01f));
    engine::Input::InjectPointerDown(p, 3);  // a finger on it
    Frames(1);
    EXPECT_TRUE(button->isPressed());
    EXPECT_FALSE(bbtest::ColorNear(button->targetGraphic->color(), hover, 0.01f));
    engine::Input::InjectPointerUp(p, 3);
    Frames(1);
    EXPECT_FALSE(button->isPressed());
    EXPECT_EQ(Lua("require('ScreenFlow').editorRequests"), "1");
}

}  // namespace
