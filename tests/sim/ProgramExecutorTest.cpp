/*
 * Runs whole download files on the simulated robot and checks the resulting path, slots and state.
 * RunFile parses the file and the world, hands both to an executor and runs it to its end,
 * collecting the index of each traced record. Sensor values come from fixed readings by code, from
 * timed readings in the world, or from its obstacles and touches. Calculations write numbered
 * slots, and branches and jumps choose the next record by index, so the path shows which way each
 * decision went.
 */
#include "sim/ProgramExecutor.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "sim/Records.h"

using namespace simtest;

namespace {

// Keeps the executor along with the trace, since slots, robot state, status and error are asked
// from it after the run.
struct RunResult {
    std::vector<int> path;  // indices in execution order
    std::vector<sim::TraceEntry> trace;
    std::unique_ptr<sim::ProgramExecutor> exec;
};

RunResult RunFile(const std::vector<uint8_t>& data, std::map<int, double> readings = {}, const std::string& world = "{}",
                  uint64_t maxRecords = 100000) {
    std::string why;
    auto f = sim::DownloadFile::Parse(data, &why);
    EXPECT_TRUE(f) << why;
    auto w = sim::SimWorld::Parse(world, &why);
    EXPECT_TRUE(w) << why;
    sim::ProgramExecutor::Options o;
    o.readings = std::move(readings);
    o.maxRecords = maxRecords;
    RunResult r;
    // The executor takes over the parsed file and world, so f and w must not be used after this.
    r.exec = std::make_unique<sim::ProgramExecutor>(std::move(*f), std::move(*w), o);
    sim::RunToEnd(*r.exec, true, [&](const sim::TraceEntry& t) {
        r.path.push_back(t.index);
        r.trace.push_back(t);
    });
    return r;
}

using Path = std::vector<int>;

}  // namespace

TEST(ProgramExecutorTest, ExampleOneTakesTheStopBranchOnlyWhenTheObstacleIsNear) {
    auto near = RunFile(Example1(), {{0, 12}});
    // Reading 12 is below 20, so slot 1 becomes 1 and record 4 goes on to 5, the stop. With 35
    // further down, slot 1 becomes 0 and record 4 goes to 6 instead.
    EXPECT_EQ(near.path, (Path{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(near.exec->status(), sim::ProgramExecutor::Status::Finished);
    EXPECT_EQ(near.exec->robot().motion, sim::SimRobot::Motion::None);
    EXPECT_EQ(near.exec->Slot(0), 12);
    EXPECT_EQ(near.exec->Slot(1), 1);

    auto far = RunFile(Example1(), {{0, 35}});
    EXPECT_EQ(far.path, (Path{1, 2, 3, 4, 6, 7}));
    EXPECT_EQ(far.exec->Slot(1), 0);
    // Still moving at 50 through the 1 s wait: about 50 cm further on.
    EXPECT_EQ(far.exec->robot().motion, sim::SimRobot::Motion::Move);
    EXPECT_NEAR(far.exec->robot().x, 50 * far.exec->time(), 1.0);
}

TEST(ProgramExecutorTest, ExampleOneWithAWorldObstacleOnTheDistanceSensor) {
    // The same program with the distance sensor that reads the world (function 567).
    auto data = File({Header(), Name("Program"), Command(1, 560, V(0), V(50)), Command(2, 567, {}, {}, {}, {}, 0),
                      Command(3, 21, Slot(0), V(20), V(60), {}, 1), Command(4, 22, Slot(1), V(5), V(6)),
                      Command(5, 563), Command(6, 3, V(1)), End(7)});
    // Obstacle surface 25 cm ahead of the centre: 15 cm from the rim.
    auto near = RunFile(data, {}, R"({"obstacles":[{"x":30,"y":0,"radius":5}]})");
    EXPECT_EQ(near.path, (Path{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_NEAR(near.exec->Slot(0), 15, 1);
    auto far = RunFile(data, {}, R"({"obstacles":[{"x":60,"y":0,"radius":5}]})");
    EXPECT_EQ(far.path, (Path{1, 2, 3, 4, 6, 7}));
    // Driving on for a second at 50 cm/s, the robot stops at the obstacle.
    EXPECT_TRUE(far.exec->robot().blocked);
    // The rim meets the obstacle with the centre at 60 - 5 - 10 = 45, which 50 cm/s reaches in 0.9
    // s, before the 1 s wait is over.
    EXPECT_NEAR(far.exec->robot().x, 60 - 5 - sim::SimWorld::ROBOT_RADIUS, 1.0);
}

TEST(ProgramExecutorTest, ExampleTwoRotatesThreeTimes) {
    auto r = RunFile(Example2());
    // Record 1 runs once, records 2 to 6 make one round, and the fourth visit to 2 and 3 leaves
    // the loop for 7.
    EXPECT_EQ(r.path, (Path{1, 2, 3, 4, 5, 6, 2, 3, 4, 5, 6, 2, 3, 4, 5, 6, 2, 3, 7}));
    EXPECT_EQ(std::count(r.path.begin(), r.path.end(), 4), 3);
    EXPECT_EQ(r.exec->Slot(0), 3);
    EXPECT_EQ(r.exec->Slot(1), 0);
    EXPECT_EQ(r.exec->status(), sim::ProgramExecutor::Status::Finished);
}

TEST(ProgramExecutorTest, ExampleFourMovesUntilTouched) {
    auto touched = RunFile(Example4(), {{0, 1}});
    EXPECT_EQ(touched.path, (Path{1, 2, 5, 6}));
    // A touch that comes after half a second of driving (the world's reading of code 0 changes).
    auto later = RunFile(Example4(), {}, R"({"readings":{"0":[{"at":0,"value":0},{"at":0.5,"value":1}]}})");
    ASSERT_GE(later.path.size(), 8u);
    EXPECT_EQ((Path(later.path.begin(), later.path.begin() + 5)), (Path{1, 2, 3, 4, 1}));
    // The last round sees the touch, so record 2 leads to 5 rather than to 3.
    EXPECT_EQ((Path(later.path.end() - 4, later.path.end())), (Path{1, 2, 5, 6}));
    EXPECT_EQ(later.exec->robot().motion, sim::SimRobot::Motion::None);
    EXPECT_NEAR(later.exec->robot().x, 25, 1.5);
}

TEST(ProgramExecutorTest, CalculationsWithTheSevenOperators) {
    struct Case {
        char op;
        float a, b, expect;
    };
    // 'z' tests for equality. Division by zero gives 0 and not infinity, and the comparisons give
    // 1 or 0.
    for (auto c : std::vector<Case>{{'+', 2, 3, 5}, {'-', 2, 3, -1}, {'*', 2.5f, 4, 10}, {'/', 7, 2, 3.5f},
                                     {'/', 7, 0, 0}, {'<', 2, 3, 1}, {'<', 3, 3, 0}, {'>', 3, 2, 1}, {'>', 2, 3, 0},
                                     {'z', 3, 3, 1}, {'z', 3, 3.5f, 0}}) {
        // slot 5 := a; slot 6 := slot 5 (op) b
        auto r = RunFile(File({Header(), Name("c"), Command(1, 21, V(c.a), V(0), V('+'), {}, 5),
                               Command(2, 21, Slot(5), V(c.b), V(float(c.op)), {}, 6), End(3)}));
        EXPECT_EQ(r.exec->Slot(6), c.expect) << c.a << c.op << c.b;
        // Header and name are not traced: the three entries are the two calculations and the end.
        ASSERT_EQ(r.trace.size(), 3u);
        EXPECT_EQ(r.trace[1].slot, 6);
    }
}

TEST(ProgramExecutorTest, FaultsWhileRunningEndTheRunWithAReason) {
    struct Case {
        std::vector<uint8_t> data;
        const char* reason;
    };
    // These files parse without error; the fault shows when the record runs. Function 22 with a
    // first parameter of 1 takes its second, index 9; 24 jumps to its parameter, which must be a
    // whole number; '%' has character code 37.
    for (const auto& c : std::vector<Case>{
             {File({Header(), Name("j"), Command(1, 22, V(1), V(9), V(2)), End(2)}),
              "record 3 (index 1): goes to record index 9, which is not in the file"},
             {File({Header(), Name("s"), Command(1, 24, V(1.5f)), End(2)}), "(1.5) is not a record index"},
             {File({Header(), Name("r"), Command(1, 21, Slot(-1), V(1), V('+'), {}, 0), End(2)}),
              "refers to slot -1, which is not a slot number"},
             {File({Header(), Name("o"), Command(1, 21, V(1), V(1), V('%'), {}, 0), End(2)}), "unknown operator code 37"},
         }) {
        auto r = RunFile(c.data);
        EXPECT_EQ(r.exec->status(), sim::ProgramExecutor::Status::Error);
        EXPECT_NE(r.exec->error().find(c.reason), std::string::npos) << r.exec->error();
    }
}

TEST(ProgramExecutorTest, ACodeZeroActionDoesNotResetACounterInSlotZero) {
    // Repeat 2 times { a code-0 action (neck LED: no slot, so slot bytes 0) }.
    auto r = RunFile(File({Header(), Name("p"), Command(1, 21, V(0), V(0), V(43), {}, 0),
                           Command(2, 21, Slot(0), V(2), V(60), {}, 1), Command(3, 22, Slot(1), V(4), V(7)),
                           Command(4, 0, V(3), V(1)), Command(5, 21, Slot(0), V(1), V(43), {}, 0), Command(6, 24, V(2)),
                           End(7)}),
                     {{0, 99}});
    EXPECT_EQ(r.exec->status(), sim::ProgramExecutor::Status::Finished);
    // Had record 4 stored the reading 99 in slot 0, record 5 would make it 100 and the loop would
    // end after one round. The 2 shows that the counter was left alone.
    EXPECT_EQ(r.exec->Slot(0), 2);
}

TEST(ProgramExecutorTest, DevicesActOnTheRobot) {
    // Direction 1 turns right in function 561 but left in 562. The wait and the timed turn add up
    // to about 3 s, which puts record 7 inside the touch lasting from 3.0 to 4.0.
    auto r = RunFile(File({Header(), Name("d"), Command(1, 564, V(-40)), Command(2, 565, V(3)), Sound(3, "dog_bark"),
                           Command(4, 561, V(1), V(30)), Command(5, 3, V(1)), Command(6, 562, V(1), V(10), V(2)),
                           Command(7, 569, V(1), {}, {}, {}, 4), End(8)}),
                     {}, R"({"touch":[{"at":3.0,"duration":1,"direction":1}]})");
    const auto& robot = r.exec->robot();
    EXPECT_EQ(robot.neckHorizontal, -40);
    EXPECT_EQ(robot.eyeLed.color, 3);
    EXPECT_EQ(robot.sounds, (std::vector<std::string>{"dog_bark"}));
    // Right turn at 30 units for ~1 s (90 deg/s), then left at 10 units (30 deg/s) for 2 s.
    EXPECT_NEAR(robot.heading, std::fmod(360.0 - 90 * 1.02 + 30 * 2, 360.0), 2.0);
    // Function 562 ends its own turn, so no stop record is needed after it.
    EXPECT_EQ(robot.motion, sim::SimRobot::Motion::None);
    EXPECT_EQ(r.exec->Slot(4), 1);  // touched at t ~ 3.05
}

TEST(ProgramExecutorTest, AForeverLoopStopsAtTheLimit) {
    auto r = RunFile(File({Header(), Name("f"), Command(1, 560, V(0), V(10)), Command(2, 24, V(1)), End(3)}), {}, "{}",
                     500);
    // Limit is a status of its own, apart from Finished and Error, and the count stops at exactly
    // the given 500.
    EXPECT_EQ(r.exec->status(), sim::ProgramExecutor::Status::Limit);
    EXPECT_EQ(r.exec->executed(), 500u);
}

TEST(ProgramExecutorTest, NamesThatAreNotUtf8StillGiveValidJson) {
    // Sound and program names come off the wire as raw bytes.
    auto r = RunFile(File({Header(), Name("\xC3\x28k"), Sound(1, "\xFF\xFE"), End(2)}));
    std::string summary = r.exec->SummaryJson();
    auto j = nlohmann::json::parse(summary);  // throws on invalid UTF-8
    ASSERT_EQ(j["robot"]["sounds"].size(), 1u);
    // Each invalid byte, FF and FE, becomes one replacement character U+FFFD, which is EF BF BD in
    // UTF-8.
    EXPECT_EQ(j["robot"]["sounds"][0], "\xEF\xBF\xBD\xEF\xBF\xBD");
    for (const auto& t : r.trace) EXPECT_TRUE(nlohmann::json::accept(t.ToJson())) << t.ToJson();
}
