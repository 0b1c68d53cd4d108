// Programs made by the app's compiler, run by the virtual robot: the robot must take the path the
// compiler meant through the records.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

#include "download/ScratchDownloadController.h"
#include "download/TreeBuilders.h"
#include "platform/engine/scene/GameObject.h"
#include "sim/RobotCli.h"
#include "support/TestEnv.h"

namespace {

using namespace bbtest::tree;
using Path = std::vector<int>;

class CompiledProgramsTest : public bbtest::LoopTest {
protected:
    void SetUp() override {
        LoopTest::SetUp();
        compiler = engine::GameObject::Create("download")->AddComponent<download::ScratchDownloadController>();
    }

    // Compiles, writes the download file, runs `botblocks-robot run FILE --fast --trace ARGS...`
    // and answers the record indices in execution order; `summary` gets the last line.
    Path Run(const InstructionPtr& main, std::vector<std::string> args = {}, nlohmann::json* summary = nullptr) {
        auto bytes = compiler->GetCompiledInstructionBytes("Program", main.get());
        auto file = dataDir() / ("prog" + std::to_string(++_n));
        bbtest::WriteBytes(file, bytes);
        std::vector<std::string> all{"botblocks-robot", "run", file.string(), "--fast", "--trace"};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all) argv.push_back(a.data());
        std::ostringstream out, err;
        int rc = sim::RobotCliMain(int(argv.size()), argv.data(), out, err);
        EXPECT_EQ(rc, 0) << err.str();
        Path path;
        std::istringstream in(out.str());
        for (std::string line; std::getline(in, line);) {
            auto j = nlohmann::json::parse(line);
            if (j.contains("index")) path.push_back(j["index"].get<int>());
            if (summary && j.contains("summary")) *summary = j;
        }
        return path;
    }

    download::ScratchDownloadController* compiler = nullptr;
    int _n = 0;
};

}  // namespace

TEST_F(CompiledProgramsTest, WorkedExampleOne) {
    auto program = [] { return Program({Move(0, 50), If(Less(Distance(0), 0, nullptr, 20), StopMove()), Wait(1)}); };
    nlohmann::json s;
    EXPECT_EQ(Run(program(), {"--reading", "0=12"}, &s), (Path{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(s["robot"]["motion"], "none");
    // The second compile uses slots 2 and 3; the robot follows them just the same.
    EXPECT_EQ(Run(program(), {"--reading", "0=25"}, &s), (Path{1, 2, 3, 4, 6, 7}));
    EXPECT_EQ(s["slots"]["2"], 25);
    EXPECT_EQ(s["slots"]["3"], 0);
    EXPECT_EQ(s["robot"]["motion"], "move");
}

TEST_F(CompiledProgramsTest, WorkedExampleTwoRotatesThreeTimes) {
    auto path = Run(Program({RepeatTimes(3, Rotate(0, 25))}));
    EXPECT_EQ(std::count(path.begin(), path.end(), 4), 3);
    EXPECT_EQ(path.back(), 7);
}

TEST_F(CompiledProgramsTest, WorkedExampleFourMovesUntilTouched) {
    EXPECT_EQ(Run(Program({RepeatUntil(Touch(), Move(0, 50)), StopMove()}), {"--reading", "0=1"}), (Path{1, 2, 5, 6}));
    bbtest::WriteBytes(dataDir() / "w.json", {});
    {
        std::ofstream w(dataDir() / "w.json");
        w << R"({"readings":{"0":[{"at":0.2,"value":1}]}})";
    }
    nlohmann::json s;
    // The touch sensor compiles to slot 1 now: the robot's slot-0 rule does not apply, the slot
    // field says it.
    auto path = Run(Program({RepeatUntil(Touch(), Move(0, 50)), StopMove()}), {"--world", (dataDir() / "w.json").string()}, &s);
    ASSERT_GT(path.size(), 8u);
    EXPECT_EQ((Path(path.end() - 4, path.end())), (Path{1, 2, 5, 6}));
    EXPECT_EQ(s["robot"]["motion"], "none");
    EXPECT_GT(s["robot"]["x"].get<double>(), 5);
}

TEST_F(CompiledProgramsTest, IfElseAndWaitUntil) {
    auto ifElse = [] { return Program({IfElse(Less(Distance(0), 0, nullptr, 20), StopMove(), Rotate(1, 20)), Wait(0.5)}); };
    nlohmann::json s;
    Run(ifElse(), {"--reading", "0=50"}, &s);
    EXPECT_EQ(s["robot"]["motion"], "rotate");
    Run(ifElse(), {"--reading", "0=5"}, &s);
    EXPECT_EQ(s["robot"]["motion"], "none");
    // Wait until the distance drops below 30, then move.
    bbtest::WriteBytes(dataDir() / "w.json", {});
    {
        std::ofstream w(dataDir() / "w.json");
        w << R"({"readings":{"0":[{"at":0,"value":80},{"at":1,"value":10}]}})";
    }
    auto path = Run(Program({WaitUntil(Less(Distance(0), 0, nullptr, 30)), Move(0, 20)}),
                    {"--world", (dataDir() / "w.json").string()}, &s);
    EXPECT_EQ(s["status"], "finished");
    EXPECT_EQ(s["robot"]["motion"], "move");
    EXPECT_GE(s["time"].get<double>(), 1.0);
    EXPECT_GT(path.size(), 50u);  // polled the sensor for a second
}
