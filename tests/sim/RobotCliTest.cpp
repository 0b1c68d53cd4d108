/*
 * Runs the robot's command line inside the test process and checks its exit code, its messages and
 * the JSON lines it prints. Cli passes the arguments to RobotCliMain with string streams in place
 * of the console, then parses the output into a CliRun. The tests write their input files to a
 * temporary folder first and compare the order of executed records with the paths expected from
 * the worked examples.
 */
#include "sim/RobotCli.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

#include "sim/Records.h"
#include "support/TestEnv.h"

namespace {

struct CliRun {
    int rc = 0;
    std::string out, err;
    std::vector<nlohmann::json> lines;
    // Gives the record indices in the order they ran. Lines without an "index", such as the
    // summary, are skipped.
    std::vector<int> Path() const {
        std::vector<int> p;
        for (const auto& l : lines)
            if (l.contains("index")) p.push_back(l["index"].get<int>());
        return p;
    }
    // The summary is the last JSON line, so a run that printed none must not get here; the tests
    // check the exit code or the path first.
    const nlohmann::json& Summary() const { return lines.back(); }
};

CliRun Cli(std::vector<std::string> args) {
    // The program name goes in before the pointers are taken, because an insert moves the strings
    // and would leave argv pointing at old storage.
    args.insert(args.begin(), "botblocks-robot");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    std::ostringstream out, err;
    CliRun r;
    r.rc = sim::RobotCliMain(int(argv.size()), argv.data(), out, err);
    r.out = out.str();
    r.err = err.str();
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] == '{') r.lines.push_back(nlohmann::json::parse(line));
    return r;
}

using Path = std::vector<int>;

}  // namespace

TEST(RobotCliTest, RunsTheWorkedExamplesWithATrace) {
    bbtest::TempDir dir("cli");
    bbtest::WriteBytes(dir / "ex1", simtest::Example1());
    bbtest::WriteBytes(dir / "ex2", simtest::Example2());
    bbtest::WriteBytes(dir / "ex4", simtest::Example4());
    bbtest::WriteBytes(dir / "world.json", {});
    {
        std::ofstream w(dir / "world.json");
        // Reading 0 changes from 0 to 1 after 0.3 s of the run, so the loop in example 4 goes
        // round at least once before it ends.
        w << R"({"readings":{"0":[{"at":0,"value":0},{"at":0.3,"value":1}]}})";
    }

    // A reading of 15 is below the 20 in record 3, so record 4 goes on to record 5, which stops
    // the robot.
    auto one = Cli({"run", (dir / "ex1").string(), "--fast", "--trace", "--reading", "0=15"});
    ASSERT_EQ(one.rc, 0) << one.err;
    EXPECT_EQ(one.Path(), (Path{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(one.lines[1]["function"], 0);
    EXPECT_EQ(one.lines[1]["slot"], 0);
    EXPECT_EQ(one.lines[1]["value"], 15);
    EXPECT_EQ(one.lines[3]["next"], 5);
    EXPECT_EQ(one.Summary()["summary"], true);
    EXPECT_EQ(one.Summary()["status"], "finished");
    EXPECT_EQ(one.Summary()["program"], "Program");
    EXPECT_EQ(one.Summary()["robot"]["motion"], "none");

    // With 40 the condition fails and record 4 jumps to 6. Record 5 is left out, so the robot is
    // still moving when the program ends.
    auto oneFar = Cli({"run", (dir / "ex1").string(), "--fast", "--trace", "--reading", "0=40"});
    EXPECT_EQ(oneFar.Path(), (Path{1, 2, 3, 4, 6, 7}));
    EXPECT_EQ(oneFar.Summary()["robot"]["motion"], "move");

    auto two = Cli({"run", (dir / "ex2").string(), "--fast", "--trace"});
    ASSERT_EQ(two.rc, 0) << two.err;
    int rotates = 0;
    // The default of -1 keeps lines without a "function" from counting or throwing.
    for (const auto& l : two.lines) rotates += l.value("function", -1) == 561;
    EXPECT_EQ(rotates, 3);
    EXPECT_EQ(two.Summary()["slots"]["0"], 3);

    auto four = Cli({"run", (dir / "ex4").string(), "--fast", "--trace", "--world", (dir / "world.json").string()});
    ASSERT_EQ(four.rc, 0) << four.err;
    auto p = four.Path();
    // One full pass of four records and the closing four make at least 8, which also keeps the
    // iterator arithmetic below within the vector.
    ASSERT_GE(p.size(), 8u);
    EXPECT_EQ((Path(p.begin(), p.begin() + 4)), (Path{1, 2, 3, 4}));
    EXPECT_EQ((Path(p.end() - 4, p.end())), (Path{1, 2, 5, 6}));
    // Without --trace only the summary is printed.
    auto quiet = Cli({"run", (dir / "ex2").string(), "--fast"});
    EXPECT_EQ(quiet.lines.size(), 1u);
}

TEST(RobotCliTest, ABadFileOrBadUsageExitsNonZeroWithAMessage) {
    bbtest::TempDir dir("cli");
    auto data = simtest::Example1();
    // Byte 92 lies in the third record, in the value of its first parameter. The flipped bit
    // changes the sum, while the stored checksum stays as it was.
    data[2 * 40 + 12] ^= 0x10;  // damage record 3
    bbtest::WriteBytes(dir / "bad", data);
    auto bad = Cli({"run", (dir / "bad").string(), "--fast"});
    EXPECT_EQ(bad.rc, 1);
    EXPECT_NE(bad.err.find("is not a valid download file: record 3 (index 1, bytes 80 to 119): the checksum"),
              std::string::npos)
        << bad.err;
    EXPECT_TRUE(bad.lines.empty());

    auto folder = Cli({"run", dir.str()});
    EXPECT_EQ(folder.rc, 1);
    EXPECT_NE(folder.err.find("is a directory"), std::string::npos) << folder.err;

    auto missing = Cli({"run", (dir / "nothing").string()});
    EXPECT_EQ(missing.rc, 1);
    EXPECT_NE(missing.err.find("cannot open"), std::string::npos);

    bbtest::WriteBytes(dir / "ex1", simtest::Example1());
    // A bad argument ends with 2, whereas a file that cannot be read or parsed ends with 1.
    auto reading = Cli({"run", (dir / "ex1").string(), "--reading", "zero=1"});
    EXPECT_EQ(reading.rc, 2);
    EXPECT_NE(reading.err.find("\"zero\" is not a function code"), std::string::npos) << reading.err;

    // The download file exists and can be read but is not JSON, so the failure comes from parsing
    // the world.
    auto world = Cli({"run", (dir / "ex1").string(), "--world", (dir / "ex1").string()});
    EXPECT_EQ(world.rc, 1);
    EXPECT_NE(world.err.find("world file"), std::string::npos) << world.err;
    auto folderWorld = Cli({"run", (dir / "ex1").string(), "--world", dir.str()});
    EXPECT_EQ(folderWorld.rc, 1);
    EXPECT_NE(folderWorld.err.find("is a directory"), std::string::npos) << folderWorld.err;

    auto help = Cli({"--help"});
    EXPECT_EQ(help.rc, 0);
    EXPECT_NE(help.out.find("serve"), std::string::npos);
    auto none = Cli({});
    EXPECT_EQ(none.rc, 2);
    auto kind = Cli({"serve", "--kind", "robot"});
    EXPECT_EQ(kind.rc, 2);
    auto version = Cli({"serve", "--firmware-version", "4.8.x"});
    EXPECT_EQ(version.rc, 2);
    EXPECT_NE(version.err.find("expected four numbers"), std::string::npos);
}
