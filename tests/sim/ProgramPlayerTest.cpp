// A download file played against a clock moved on by hand, as the app's frame loop moves it.
#include "sim/ProgramPlayer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "sim/Records.h"

using namespace simtest;

namespace {

// Move forward at 20, wait 1 s, turn on the eye light, rotate-and-wait 1 s, stop.
std::vector<uint8_t> MoveWaitLight() {
    return File({Header(), Name("Program"), Command(1, 560, V(0), V(20)), Command(2, 3, V(1)), Command(3, 565, V(2)),
                 Command(4, 562, V(0), V(30), V(1)), Command(5, 563), End(6)});
}

sim::ProgramPlayer Player(const std::vector<uint8_t>& bytes, const std::string& world = "{}") {
    std::string why;
    auto f = sim::DownloadFile::Parse(bytes, &why);
    EXPECT_TRUE(f) << why;
    auto w = sim::SimWorld::Parse(world, &why);
    EXPECT_TRUE(w) << why;
    return sim::ProgramPlayer(std::move(*f), std::move(*w));
}

// Frames of 20 ms until the run ends (bounded); answers how many it took.
int FramesToEnd(sim::ProgramPlayer& p, int limit = 10000) {
    int n = 0;
    while (p.Running() && n < limit) {
        p.Advance(0.02);
        ++n;
    }
    return n;
}

}  // namespace

TEST(ProgramPlayerTest, TwiceTheSpeedTakesHalfTheFramesAndEndsInTheSameState) {
    auto one = Player(MoveWaitLight());
    auto two = Player(MoveWaitLight());
    two.SetSpeed(2);
    int f1 = FramesToEnd(one), f2 = FramesToEnd(two);
    EXPECT_NEAR(f1, 2.05 / 0.02, 3);
    EXPECT_NEAR(f2, f1 / 2.0, 2);
    EXPECT_EQ(one.executor().status(), sim::ProgramExecutor::Status::Finished);
    EXPECT_EQ(sim::ProgramPlayer::RobotJson(one.executor().robot()), sim::ProgramPlayer::RobotJson(two.executor().robot()));
    EXPECT_NEAR(one.executor().robot().x, 20 * 1.02, 0.5);  // moved on through the wait
    EXPECT_NEAR(one.executor().robot().heading, 360 - 90, 1);  // 30 x 3 deg/s for 1 s, clockwise
}

TEST(ProgramPlayerTest, TheShownRobotMovesSmoothlyThroughAWaitAndATimedTurn) {
    auto p = Player(MoveWaitLight());
    for (int i = 0; i < 26; ++i) p.Advance(0.02);  // 0.52 s: inside the wait
    ASSERT_EQ(p.LastPosition(), std::optional<size_t>(3));  // the wait record ran last
    // The executor is at the end of the wait already; the view shows the robot half way.
    EXPECT_NEAR(p.executor().robot().x, 20 * 1.02, 0.5);
    EXPECT_NEAR(p.DisplayRobot().x, 20 * 0.51, 0.5);
    for (int i = 0; i < 27; ++i) p.Advance(0.02);  // 1.06 s: inside the timed turn
    ASSERT_EQ(p.LastPosition(), std::optional<size_t>(5));
    EXPECT_EQ(p.DisplayRobot().eyeLed.color, 2);
    const double shown = p.DisplayRobot().heading;
    EXPECT_GT(shown, 270.5);
    EXPECT_LT(shown, 359.5) << "turning, neither before nor after the turn";
}

TEST(ProgramPlayerTest, SteppingRunsOneRecordPerStepAndHoldsTheClock) {
    auto p = Player(MoveWaitLight());
    p.SetStepping(true);
    for (int i = 0; i < 50; ++i) p.Advance(0.02);
    EXPECT_EQ(p.executor().executed(), 0u) << "a held run does not move on";
    std::vector<int> indices;
    while (p.StepOne()) indices.push_back(p.trace().back().entry.index);
    indices.push_back(p.trace().back().entry.index);
    EXPECT_EQ(indices, (std::vector<int>{1, 2, 3, 4, 5, 6}));  // from the record after the name
    EXPECT_EQ(p.executor().status(), sim::ProgramExecutor::Status::Finished);
    EXPECT_FALSE(p.StepOne());
}

TEST(ProgramPlayerTest, TraceJsonHasOneEntryPerExecutedRecordWithTheRobotAfterIt) {
    auto p = Player(MoveWaitLight());
    FramesToEnd(p);
    auto j = nlohmann::json::parse(p.TraceJson());
    EXPECT_EQ(j["program"], "Program");
    EXPECT_EQ(j["status"], "finished");
    ASSERT_EQ(j["trace"].size(), 6u);
    EXPECT_EQ(j["records"], 6);
    EXPECT_EQ(j["trace"][0]["name"], "move");
    EXPECT_EQ(j["trace"][0]["robot"]["motion"], "move");
    EXPECT_EQ(j["trace"][2]["robot"]["eyeLed"]["color"], 2);
    EXPECT_EQ(j["trace"][3]["position"], 5);
    EXPECT_EQ(j["trace"][3]["time"], 1.03);
    EXPECT_EQ(j["trace"][5]["name"], "end");
    EXPECT_EQ(j["trace"][5]["robot"]["motion"], "none");
}

TEST(ProgramPlayerTest, AForeverLoopIsBoundedPerFrameAndItsTraceIsCapped) {
    // 1: step back to 1, for ever, without a wait.
    auto p = Player(File({Header(), Name("Loop"), Command(1, 24, V(1)), End(2)}));
    p.maxTrace = 50;
    p.Advance(0.02);
    EXPECT_LE(p.executor().executed(), 4u) << "records take 0.01 s each: at most a few per frame";
    for (int i = 0; i < 100; ++i) p.Advance(0.02);
    EXPECT_TRUE(p.Running());
    EXPECT_EQ(p.trace().size(), 50u);
    EXPECT_EQ(p.droppedTraceEntries(), p.executor().executed() - 50);
    EXPECT_EQ(nlohmann::json::parse(p.TraceJson())["omitted"], p.droppedTraceEntries());
    p.Stop();
    p.Advance(0.02);
    EXPECT_EQ(p.executor().status(), sim::ProgramExecutor::Status::Stopped);
}
