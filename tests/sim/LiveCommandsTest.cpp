/*
 * Checks commands that act on a simulated robot at once, outside a stored program. Apply passes a
 * protocol request with the fixture's robot and world at time 2.5; action requests change the
 * robot, and sensor requests return their reading as an integer. The robot keeps its state between
 * calls within a test, so the order of the actions matters.
 */
#include "sim/LiveCommands.h"

#include <gtest/gtest.h>

#include "protocol/Q0Requests.h"
#include "protocol/Q12Requests.h"
#include "protocol/Q3456Requests.h"
#include "protocol/Q56Requests.h"
#include "support/TestEnv.h"

namespace {

class LiveCommandsTest : public bbtest::LoopTest {
protected:
    int Apply(protocol::CommandRequest&& m) { return sim::ApplyLiveCommand("", m, {robot, world, 2.5}); }
    sim::SimRobot robot;
    sim::SimWorld world;
};

}  // namespace

TEST_F(LiveCommandsTest, ActionsChangeTheRobot) {
    Apply(protocol::Q12MoveRequest(1, 1, 30));
    EXPECT_EQ(robot.motion, sim::SimRobot::Motion::Move);
    EXPECT_EQ(robot.direction, 1);
    EXPECT_EQ(robot.speed, 30);
    Apply(protocol::Q3456StopMovementRequest(2));
    EXPECT_EQ(robot.motion, sim::SimRobot::Motion::None);
    // Speed 10 turns 30 degrees a second, so 2 s take the heading from 0 to 300. The whole turn is
    // applied within the call, hence no motion is left.
    Apply(protocol::Q0RotateAndDelayRequest(3, 0, 10, 2));  // clockwise: 60 degrees to the right
    EXPECT_NEAR(robot.heading, 300, 1e-6);
    EXPECT_EQ(robot.motion, sim::SimRobot::Motion::None);
    Apply(protocol::Q3456NeckVerticalMoveRequest(4, -30));
    Apply(protocol::Q12NeckHorizontalMoveRequest(5, 45));
    EXPECT_EQ(robot.neckVertical, -30);
    EXPECT_EQ(robot.neckHorizontal, 45);
    Apply(protocol::Q3456WheelLedRequest(6, 3, 2));
    EXPECT_EQ(robot.wheelLed.color, 3);
    EXPECT_EQ(robot.wheelLed.type, 2);
    Apply(protocol::Q0SpeakerRequest(7, "cat"));
    Apply(protocol::Q3456ShowRequest(8, "你好"));
    EXPECT_EQ(robot.sounds, (std::vector<std::string>{"cat"}));
    EXPECT_EQ(robot.display, "你好");
    Apply(protocol::Q56AspirationStartRequest(9, 40));
    EXPECT_TRUE(robot.suction);
    Apply(protocol::Q56AspirationStopRequest(10));
    EXPECT_FALSE(robot.suction);
}

TEST_F(LiveCommandsTest, SensorsReadTheWorld) {
    std::string why;
    // The robot stands at the origin with a radius of 10. The obstacle ahead is 25 - 5 - 10 = 10
    // from its rim, the one behind 60 - 5 - 10 = 45. The touch lasts from 2 to 3, which covers
    // time 2.5.
    auto w = sim::SimWorld::Parse(R"({"obstacles":[{"x":25,"y":0,"radius":5},{"x":-60,"y":0,"radius":5}],
        "grey":[{"x":-5,"y":-5,"width":10,"height":10,"value":77}],"touch":[{"at":2,"duration":1,"direction":2}]})",
                                  &why);
    ASSERT_TRUE(w) << why;
    world = *w;
    EXPECT_EQ(Apply(protocol::Q0ObstaclesDistanceRequest(1)), 10);
    EXPECT_EQ(Apply(protocol::Q12ObstaclesRequest(2)), 1);
    EXPECT_EQ(Apply(protocol::Q3456ObstaclesDistanceRequest(3, 1)), 45);  // behind
    // 45 is too far to count as an obstacle, while the 10 ahead is near enough.
    EXPECT_EQ(Apply(protocol::Q3456ObstaclesRequest(4, 1)), 0);
    EXPECT_EQ(Apply(protocol::Q3456GreyRequest(5, 1)), 77);
    EXPECT_EQ(Apply(protocol::Q0FeelTouchRequest(6, 2)), 1);
    EXPECT_EQ(Apply(protocol::Q0FeelTouchRequest(7, 1)), 0);
    // This request names no direction, so the touch on direction 2 counts.
    EXPECT_EQ(Apply(protocol::Q3456FeelTouchRequest(8)), 1);
    EXPECT_EQ(Apply(protocol::Q3456CompassAngleRequest(9)), 0);
}
