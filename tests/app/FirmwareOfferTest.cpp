// ./run's set-up: the virtual robot is a type-8 Cerida controller and the app is told so for the
// run ("selectMachineType"). Its firmware is older than the package the app carries, so the
// firmware offer must reach the screen once the robot is connected.
#include <gtest/gtest.h>

#include "support/AppScreens.h"
#include "ui/Localization.h"

namespace {

class FirmwareOfferTest : public bbtest::AppScreensTest {};

TEST_F(FirmwareOfferTest, TheVirtualRobotOfRunGetsTheOfferWhenItsFirmwareIsOlder) {
    StartRobot(8);  // firmware 4.8.0.0; the package for type 8 is 4.8.2.0
    run->Override("selectMachineType", "8");
    app::EntryOptions opts;
    opts.desktopHost = true;  // the controller version is asked through the host, as in ./run
    opts.connectAtStart = true;
    StartApp(1280, 800, "English", opts);
    EXPECT_EQ(Home()->chosenRobot(), 0);  // the W0 model is the one chosen
    ASSERT_TRUE(Pump([&] { return Lua("require('Popup').current ~= nil") == "true"; }, 20000))
        << "no firmware offer; status: " << StatusLine();
    EXPECT_EQ(Lua("require('Popup').current.message"), ui::Localization::Get("ui.firmware_upgrade.need_upgrade"));
    EXPECT_EQ(Status()->state(), app::ConnectionStatus::State::Connected);
}

}  // namespace
