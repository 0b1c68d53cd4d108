// The shipped worlds, read the way the app reads them.
#include <gtest/gtest.h>

#include <cmath>

#include "app/virtualrobot/VirtualRobotService.h"
#include "platform/engine/scene/GameObject.h"
#include "support/TestEnv.h"

namespace {
using app::virtualrobot::VirtualRobotService;

class WorldsTest : public bbtest::LoopTest {
protected:
    void SetUp() override {
        LoopTest::SetUp();
        // No robot is started here. Choosing and reading worlds works on the service alone, and
        // only the frame loop test below starts a robot.
        service = engine::GameObject::Create("VirtualRobotService")->AddComponent<VirtualRobotService>();
    }
    VirtualRobotService* service = nullptr;
};
}  // namespace

TEST_F(WorldsTest, EveryShippedWorldLoadsWithItsRobotClearOfWalls) {
    ASSERT_EQ(VirtualRobotService::WorldNames(), (std::vector<std::string>{"box", "empty", "maze"}));
    for (const auto& name : VirtualRobotService::WorldNames()) {
        std::string why;
        ASSERT_TRUE(service->ChooseWorld(name, &why)) << name << ": " << why;
        const auto& w = service->world();
        EXPECT_FALSE(w.Collides(w.startX, w.startY)) << name;
        // Fenced: driving on in any direction, the robot meets a wall within 4 m.
        for (double h = 0; h < 360; h += 45) {
            bool hit = false;
            // Walks outward in steps of 1 cm up to 399 cm and ends at the first collision. At
            // heading 90 the cosine is practically 0, so only y grows.
            for (double d = 0; d < 400 && !hit; d += 1)
                hit = w.Collides(w.startX + d * std::cos(h * M_PI / 180), w.startY + d * std::sin(h * M_PI / 180));
            EXPECT_TRUE(hit) << name << " heading " << h;
        }
    }
    ASSERT_TRUE(service->ChooseWorld("box"));
    EXPECT_DOUBLE_EQ(service->world().DistanceAlong(0, 0, 0), 15) << "the box 15 cm ahead of the robot's front";
}

TEST_F(WorldsTest, TheMazeLineRunsUnbrokenFromTheStartBetweenTheWalls) {
    ASSERT_TRUE(service->ChooseWorld("maze"));
    const auto& w = service->world();
    // The line's corners, from the start.
    const std::vector<std::pair<double, double>> corners{{-120, -65}, {110, -65}, {110, 0}, {-110, 0}, {-110, 65}, {120, 65}};
    // Six corners give five segments, hence the bound i + 1.
    for (size_t i = 0; i + 1 < corners.size(); ++i) {
        auto [x0, y0] = corners[i];
        auto [x1, y1] = corners[i + 1];
        // k runs from 0 to 100 inclusive, so both corners are tested. The first segment is 230
        // long, which puts its samples 2.3 apart.
        for (int k = 0; k <= 100; ++k) {
            double x = x0 + (x1 - x0) * k / 100, y = y0 + (y1 - y0) * k / 100;
            ASSERT_EQ(w.GreyAt(x, y), 80) << "off the line at " << x << ", " << y;
            ASSERT_FALSE(w.Collides(x, y)) << "a robot on the line hits a wall at " << x << ", " << y;
        }
    }
    EXPECT_EQ(w.GreyAt(0, -50), 10) << "the floor beside the line";
}

TEST_F(WorldsTest, ANameThatIsNoShippedWorldIsRefusedAndTheWorldStays) {
    ASSERT_TRUE(service->ChooseWorld("box"));
    for (const char* bad : {"../config/message_pairs", "nosuch", "", "a/b"}) {
        std::string why;
        // A refusal has to give a reason in why as well as answer false.
        EXPECT_FALSE(service->ChooseWorld(bad, &why)) << bad;
        EXPECT_FALSE(why.empty());
    }
    EXPECT_EQ(service->worldName(), "box");
}

TEST_F(WorldsTest, TheLiveRobotMovesOnWithTheFrameLoopAndStaysPutWhenPlaced) {
    ASSERT_TRUE(service->ChooseWorld("empty"));
    std::string why;
    ASSERT_TRUE(service->StartRobot(&why)) << why;
    // RobotNow gives a robot to work on; the Move takes effect on the live one only when
    // SetLiveRobot hands the changed copy back.
    sim::SimRobot r = service->RobotNow();
    r.Move(0, 20);
    service->robot()->SetLiveRobot(r);
    Frames(10, 0.02);  // 0.2 s of frames
    // Speed 20 for 10 frames of 0.02 s is 20 * 0.2 = 4 along x, as the heading is 0.
    EXPECT_NEAR(service->RobotNow().x, 4, 1e-6);
    // Placed while the speed of 20 is still set. Had the motion survived, heading 180 would have
    // carried x below -50 during the next ten frames.
    service->PlaceRobot(-50, 20, 180);
    Frames(10, 0.02);
    EXPECT_EQ(service->RobotNow().x, -50) << "placing stops it";
    service->ResetRobot();
    EXPECT_EQ(service->RobotNow().x, 0);
    service->StopRobot();
}
