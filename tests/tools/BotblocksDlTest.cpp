// botblocks-dl run as a program: compile, dump and convert.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "download/TreeBuilders.h"
#include "program/ProjectFormat.h"
#include "support/TestEnv.h"

namespace {
using namespace bbtest::tree;
using program::SerializableInstructionItem;
using program::SerializableInstructionItemList;
using program::SerializableInstructionItemPtr;
using Link = program::Instruction::Link;
namespace fs = std::filesystem;

// The code stays -1 unless the command exited normally, which keeps that case apart from the
// tool's own 1 and 2.
struct DlRun {
    int code = -1;
    std::string out, err;
};

// Each test gets its own temporary folder for projects, outputs, captured streams and the tool's
// data folder, so tests do not see each other's files.
class BotblocksDlTest : public ::testing::Test {
protected:
    // A fatal assertion here makes gtest skip the test body, so no test runs with an empty tool
    // path.
    void SetUp() override {
        const char* build = std::getenv("BOTBLOCKS_BUILD_DIR");
        ASSERT_NE(build, nullptr) << "BOTBLOCKS_BUILD_DIR is not set";
        tool = std::string(build) + "/src/tools/dl/botblocks-dl";
        ASSERT_TRUE(fs::exists(tool)) << tool << " is not built";
    }
    // Runs the tool through the shell and captures both streams in files. `args` is inserted as it
    // stands, so paths in it must come from Path or Save, which quote them. The next run
    // overwrites the two files, but their text is copied into the result first, so earlier results
    // stay valid.
    DlRun Dl(const std::string& args) {
        const fs::path o = dir / "stdout.txt", e = dir / "stderr.txt";
        const std::string cmd = "BOTBLOCKS_DATA_DIR='" + (dir / "data").string() + "' '" + tool + "' " + args + " >'" + o.string() +
                                "' 2>'" + e.string() + "'";
        const int status = std::system(cmd.c_str());
        DlRun r;
        // std::system returns a wait status, not an exit code, so it has to be unpacked before it
        // can be compared with 1 or 2.
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = Text(o);
        r.err = Text(e);
        return r;
    }
    // A file that cannot be opened reads as an empty string, so a missing output shows up as a
    // failed text comparison rather than an error here.
    static std::string Text(const fs::path& p) {
        std::ifstream f(p, std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    // The temporary stream is closed at the end of its statement, so the project is complete on
    // disk before the tool reads it. The result is quoted for the command line; to read the file
    // back in a test, use `dir / name` instead.
    std::string Save(const std::string& name, const SerializableInstructionItemList& project) {
        const fs::path p = dir / name;
        std::ofstream(p, std::ios::binary) << program::ProjectJson::Write(project);
        return Quote(p);
    }
    std::string Path(const std::string& name) const { return Quote(dir / name); }
    // Single quotes keep spaces and other shell characters literal; the path itself must not
    // contain a single quote.
    static std::string Quote(const fs::path& p) {
        std::string q;
        q.reserve(p.native().size() + 2);
        q.push_back('\'');
        q.append(p.native());
        q.push_back('\'');
        return q;
    }

    bbtest::TempDir dir{"bbdl"};
    std::string tool;
};

SerializableInstructionItemPtr Block(int type, std::initializer_list<std::pair<std::string, std::string>> data = {}) {
    auto i = std::make_shared<SerializableInstructionItem>();
    i->instructionItemType = type;
    for (auto& [k, v] : data) i->AddData(k, v);
    return i;
}

// Links each block to the next through its Subsequent slot and returns the head, which owns the
// rest. An empty list gives null, and a Subsequent link already set on any block but the last is
// replaced.
SerializableInstructionItemPtr Chain(std::initializer_list<SerializableInstructionItemPtr> items) {
    SerializableInstructionItemPtr first, prev;
    for (const auto& i : items) {
        if (prev) prev->Slot(Link::Subsequent) = i;
        if (!first) first = i;
        prev = i;
    }
    return first;
}

// Puts the chain under a block of kind 1, the main program block. The second stack is present in
// every project built here, so the exact record counts in the tests also prove that it is left
// out.
SerializableInstructionItemList ProjectOf(std::initializer_list<SerializableInstructionItemPtr> chain) {
    SerializableInstructionItemList list;
    auto main = Block(1);
    main->Slot(Link::Subsequent) = Chain(chain);
    list.Add(main);
    // A loose stack beside the main program is not downloaded.
    list.Add(Chain({Block(1004), Block(1004)}));
    return list;
}

// Returns the same block it changed, so calls can be nested to fill several slots of one block.
SerializableInstructionItemPtr With(SerializableInstructionItemPtr b, Link slot, SerializableInstructionItemPtr child) {
    b->Slot(slot) = std::move(child);
    return b;
}

SerializableInstructionItemPtr DistanceBlock() { return Block(3004, {{"DirectionIndex", "0"}}); }
// The first operand's text stays empty because a block is plugged into that slot; the second is a
// literal. In the compiled record the sign is a parameter too: 60, the character code of '<'.
SerializableInstructionItemPtr LessBlock(SerializableInstructionItemPtr first, const std::string& second) {
    return With(Block(5005, {{"Operand1", ""}, {"Operand2", second}}), Link::Operand1, std::move(first));
}
SerializableInstructionItemPtr MoveBlock() { return Block(1001, {{"MoveDirectionIndex", "0"}, {"MoveSpeed", "0"}}); }

// Function numbers as they stand in the records. In the expected parameters, P{0, n} is the
// literal n and P{1, n} reads slot n. A jump tests its first parameter, then goes to the index in
// the second when true and in the third when false.
constexpr int kMove = 560, kRotate = 561, kStop = 563, kCalc = 21, kJump = 22, kStep = 24, kWait = 3;

// Checks a whole download file: header, name record, the given blocks, end record. Six blocks
// therefore need (6 + 3) * 40 = 360 bytes.
void ExpectFile(const std::vector<unsigned char>& bytes, const std::string& name, const std::vector<Rec>& blocks) {
    // Must be fatal, because the reads below would run past the end of a shorter file. It leaves
    // only this function; the calling test goes on.
    ASSERT_EQ(bytes.size(), (blocks.size() + 3) * 40);
    // Compared as hex text so that a mismatch prints readable bytes.
    auto at = [&](size_t n) { return Hex(bytes.data() + n * 40, 40); };
    auto header = Encode({"AP"});
    EXPECT_EQ(at(0), Hex(header.data(), 40));
    auto nameRec = NameRecord(name);
    EXPECT_EQ(at(1), Hex(nameRec.data(), 40));
    // The header and the name record come first, so the block with index 1 is record 2.
    for (size_t i = 0; i < blocks.size(); ++i) {
        auto e = Encode(blocks[i]);
        EXPECT_EQ(at(i + 2), Hex(e.data(), 40)) << "record " << i + 2;
    }
    // The name record has index 0 and the blocks count from 1, so the end record's index is one
    // above the last block's: 7 after six blocks.
    auto end = Encode({"ED", static_cast<int>(blocks.size()) + 1});
    EXPECT_EQ(at(blocks.size() + 2), Hex(end.data(), 40));
}

// Compiles five small programs and compares every byte with hand-written records. The cases cover
// sequence, if, counted loop, if/else, loop until and wait until.
TEST_F(BotblocksDlTest, CompilesTheWorkedExamples) {
    struct Case {
        const char* what;
        SerializableInstructionItemList project;
        std::vector<Rec> records;
    };
    std::vector<Case> cases;
    // The distance goes into slot 0 and "slot 0 < 20" into slot 1. The jump at 4 then goes to the
    // stop at 5 or past it to the wait at 6.
    cases.push_back({"1", ProjectOf({Block(1001, {{"MoveDirectionIndex", "0"}, {"MoveSpeed", "50"}}),
                                     With(With(Block(4001), Link::Condition, LessBlock(DistanceBlock(), "20")), Link::IfTrue, Block(1004)),
                                     Block(4003, {{"WaitTime", "1"}})}),
                     {{"CD", 1, kMove, {P{0, 0}, P{0, 50}}},
                      {"CD", 2, 0, {P{0, 0}}, 0},
                      {"CD", 3, kCalc, {P{1, 0}, P{0, 20}, P{0, 60}}, 1},
                      {"CD", 4, kJump, {P{1, 1}, P{0, 5}, P{0, 6}}},
                      {"CD", 5, kStop},
                      {"CD", 6, kWait, {P{0, 1}}}}});
    // Slot 0 is the counter: it starts at 0, is compared with 3 into slot 1, and grows by 1 after
    // each turn before the step back to 2. The body runs for 0, 1 and 2; at 3 the jump goes to 7,
    // the index of the end record.
    cases.push_back({"2", ProjectOf({With(Block(4006, {{"RepeatTimes", "3"}}), Link::Loop,
                                          Block(1002, {{"RotateDirectionIndex", "0"}, {"RotateSpeed", "0"}}))}),
                     {{"CD", 1, kCalc, {P{0, 0}, P{0, 0}, P{0, 43}}, 0},
                      {"CD", 2, kCalc, {P{1, 0}, P{0, 3}, P{0, 60}}, 1},
                      {"CD", 3, kJump, {P{1, 1}, P{0, 4}, P{0, 7}}},
                      {"CD", 4, kRotate},
                      {"CD", 5, kCalc, {P{1, 0}, P{0, 1}, P{0, 43}}, 0},
                      {"CD", 6, kStep, {P{0, 2}}}}});
    // The true branch at 3 needs the step at 4 to get over the false branch at 5; its target 6 is
    // the end record.
    cases.push_back({"3", ProjectOf({With(With(With(Block(4002), Link::Condition, Block(3016)), Link::IfTrue, MoveBlock()), Link::IfFalse,
                                          Block(1004))}),
                     {{"CD", 1, 0, {}, 0},
                      {"CD", 2, kJump, {P{1, 0}, P{0, 3}, P{0, 5}}},
                      {"CD", 3, kMove},
                      {"CD", 4, kStep, {P{0, 6}}},
                      {"CD", 5, kStop}}});
    // The loop ends when the condition holds, so the jump leaves to 5 on true and enters the body
    // at 3 on false. The step goes back to 1, not 2, so that the condition is read afresh each
    // turn.
    cases.push_back({"4", ProjectOf({With(With(Block(4007), Link::Condition, Block(3016)), Link::Loop, MoveBlock()), Block(1004)}),
                     {{"CD", 1, 0, {}, 0},
                      {"CD", 2, kJump, {P{1, 0}, P{0, 5}, P{0, 3}}},
                      {"CD", 3, kMove},
                      {"CD", 4, kStep, {P{0, 1}}},
                      {"CD", 5, kStop}}});
    // Waiting has no body: on false the jump lands on the step at 4, which returns to 1 to measure
    // the distance again; on true it goes on to the move at 5.
    cases.push_back({"5", ProjectOf({With(Block(4004), Link::Condition, LessBlock(DistanceBlock(), "30")), MoveBlock()}),
                     {{"CD", 1, 0, {P{0, 0}}, 0},
                      {"CD", 2, kCalc, {P{1, 0}, P{0, 30}, P{0, 60}}, 1},
                      {"CD", 3, kJump, {P{1, 1}, P{0, 5}, P{0, 4}}},
                      {"CD", 4, kStep, {P{0, 1}}},
                      {"CD", 5, kMove}}});
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The file is called Example1 and so on while the expected name is Program, which shows
        // that --name takes precedence over the file name.
        const std::string project = Save(std::string("Example") + c.what, c.project);
        const DlRun r = Dl("compile " + project + " --name Program -o " + Path("out.bin"));
        ASSERT_EQ(r.code, 0) << r.err;
        ExpectFile(bbtest::ReadBytes(dir / "out.bin"), "Program", c.records);
    }
}

TEST_F(BotblocksDlTest, NameDefaultsToTheProjectFileAndSlotsStartWhereAsked) {
    const std::string project = Save("Robo", ProjectOf({DistanceBlock(), DistanceBlock()}));
    const DlRun r = Dl("compile " + project + " --slot-start 198 -o " + Path("r.bin"));
    ASSERT_EQ(r.code, 0) << r.err;
    const auto bytes = bbtest::ReadBytes(dir / "r.bin");
    // Two blocks plus header, name and end records. The size must hold before the fixed offsets
    // below are read.
    ASSERT_EQ(bytes.size(), 5u * 40);
    // The name record starts at byte 40 and its text 10 bytes further on.
    EXPECT_EQ(std::string(bytes.begin() + 50, bytes.begin() + 54), "Robo");
    // Byte 30 of a record holds its result slot. The blocks are records 2 and 3, so they start at
    // bytes 80 and 120 and take slots 198 and 199, the last one --slot-start accepts.
    EXPECT_EQ(bytes[80 + 30], 198);
    EXPECT_EQ(bytes[120 + 30], 199);
    EXPECT_NE(r.out.find("5 records"), std::string::npos);

    // The file's extension is no part of the program's name.
    const DlRun flat = Dl("compile " + Save("Square.flat", ProjectOf({MoveBlock()})) + " -o " + Path("s.bin"));
    ASSERT_EQ(flat.code, 0) << flat.err;
    const auto named = bbtest::ReadBytes(dir / "s.bin");
    // Reads one byte beyond the name: the explicit length 7 keeps the zero in the expected string,
    // so a leftover ".flat" would fail.
    EXPECT_EQ(std::string(named.begin() + 50, named.begin() + 57), std::string("Square\0", 7));
    EXPECT_NE(flat.out.find("program \"Square\""), std::string::npos) << flat.out;
}

// A saved value that is not a number compiles as the block takes it (its fallback), and the
// block is named in a warning.
TEST_F(BotblocksDlTest, AValueThatIsNoNumberCompilesWithAWarningNamingTheBlock) {
    // The direction is a proper number, so only one of the two values may be reported.
    auto move = Block(1001, {{"MoveDirectionIndex", "1"}, {"MoveSpeed", "abc"}});
    move->x = 0.5f;
    move->y = -64.5f;
    const std::string project = Save("Speed", ProjectOf({Block(4003, {{"WaitTime", "1"}}), move}));
    const DlRun r = Dl("compile " + project + " -o " + Path("v.bin"));
    ASSERT_EQ(r.code, 0) << r.err;
    // The main block counts as block 1 and the wait as 2, which makes this move block 3, although
    // its compiled record has index 2.
    EXPECT_NE(r.err.find("warning: block 3 of the program (MoveInstructionItem, kind 1001, at 0.5, -64.5): \"MoveSpeed\" is \"abc\", "
                         "not a number; it compiles as 0"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.err.find("MoveDirectionIndex"), std::string::npos) << "a value that is a number is not mentioned";
    ExpectFile(bbtest::ReadBytes(dir / "v.bin"), "Speed", {{"CD", 1, kWait, {P{0, 1}}}, {"CD", 2, kMove, {P{0, 1}, P{0, 0}}}});
}

TEST_F(BotblocksDlTest, DumpRefusesAFileThatIsNoDownloadFile) {
    // A project of many blocks: as 40-byte records it would be thousands of lines of garbage.
    SerializableInstructionItemList big;
    auto main = Block(1);
    // Only a moving pointer to the tail; each block is kept alive by the slot of the one before
    // it.
    auto* prev = main.get();
    for (int i = 0; i < 200; ++i) {
        auto m = MoveBlock();
        prev->Slot(Link::Subsequent) = m;
        prev = m.get();
    }
    big.Add(main);
    const DlRun r = Dl("dump " + Save("Project", big));
    EXPECT_EQ(r.code, 1);
    // The refusal must come before any record is printed, hence the empty standard output.
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("Project\" is not a download file: its first record has neither the marker 55 AA nor the header's kind"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("it looks like a project: compile it first"), std::string::npos) << r.err;

    // A download file whose header lost its marker is still listed, with the fault.
    ASSERT_EQ(Dl("compile " + Save("Small", ProjectOf({MoveBlock()})) + " -o " + Path("h.bin")).code, 0);
    auto bytes = bbtest::ReadBytes(dir / "h.bin");
    // Breaks the marker but leaves the header's kind "AP", which is enough for the file to be
    // recognised and listed.
    bytes[0] = 0;
    bbtest::WriteBytes(dir / "h.bin", bytes);
    const DlRun damaged = Dl("dump " + Path("h.bin"));
    EXPECT_EQ(damaged.code, 1);
    EXPECT_NE(damaged.out.find("#0 AP index 0 header  BAD MARKER"), std::string::npos) << damaged.out << damaged.err;
    // One move gives four records, so seeing the end record as #3 shows that the listing carries
    // on past the damaged header.
    EXPECT_NE(damaged.out.find("#3 ED index 2 end"), std::string::npos) << damaged.out;
}

TEST_F(BotblocksDlTest, DumpPrintsEveryRecordAndReportsFaults) {
    // Compiles to five block records (move, distance, comparison, jump, stop), so the file has
    // eight records and ends with #7, index 6.
    const std::string project = Save(
        "D", ProjectOf({MoveBlock(), With(With(Block(4001), Link::Condition, LessBlock(DistanceBlock(), "20")), Link::IfTrue, Block(1004))}));
    ASSERT_EQ(Dl("compile " + project + " -o " + Path("d.bin")).code, 0);
    const DlRun ok = Dl("dump " + Path("d.bin"));
    ASSERT_EQ(ok.code, 0) << ok.err;
    EXPECT_NE(ok.out.find("#0 AP index 0 header"), std::string::npos);
    EXPECT_NE(ok.out.find("#1 CD index 0 fn 0 ProgramName \"D\""), std::string::npos);
    EXPECT_NE(ok.out.find("#2 CD index 1 fn 560 Move p1 lit:0 p2 lit:0 p3 lit:0 p4 lit:0 slot 0"), std::string::npos);
    EXPECT_NE(ok.out.find("fn 21 Calculation '<' p1 slot:0 p2 lit:20 p3 lit:60 p4 lit:0 slot 1"), std::string::npos);
    EXPECT_NE(ok.out.find("fn 22 Jump p1 slot:1"), std::string::npos);
    EXPECT_NE(ok.out.find("#7 ED index 6 end"), std::string::npos);

    auto bytes = bbtest::ReadBytes(dir / "d.bin");
    bytes[40 * 2 + 16] ^= 0x01;  // a parameter byte of the move record, checksum left as it was
    // Eight records are 320 bytes; cutting 7 leaves 313, with 33 in the last record. Both faults
    // must be reported in the same run.
    bytes.resize(bytes.size() - 7);
    bbtest::WriteBytes(dir / "bad.bin", bytes);
    const DlRun bad = Dl("dump " + Path("bad.bin"));
    EXPECT_EQ(bad.code, 1);
    EXPECT_NE(bad.out.find("#2 CD index 1 fn 560 Move"), std::string::npos);
    EXPECT_NE(bad.out.find("BAD CHECKSUM"), std::string::npos);
    EXPECT_NE(bad.err.find("is short: 313 bytes, the last record has only 33 of 40 bytes"), std::string::npos);
}

TEST_F(BotblocksDlTest, ConvertBetweenTheForms) {
    const std::string nested = Save("N", ProjectOf({MoveBlock(), Block(4003, {{"WaitTime", "0.5"}})}));
    ASSERT_EQ(Dl("convert " + nested + " --flat -o " + Path("flat.json")).code, 0);
    const std::string flat = Text(dir / "flat.json");
    EXPECT_NE(flat.find("\"flatProjectVersion\":1"), std::string::npos);
    const DlRun back = Dl("convert " + Path("flat.json") + " --nested -o " + Path("again.json"));
    ASSERT_EQ(back.code, 0) << back.err;
    // Byte equality with the saved project shows that the round trip through the flat form loses
    // nothing.
    EXPECT_EQ(Text(dir / "again.json"), Text(dir / "N"));
    // Without a form option, flat input is turned into the nested form.
    EXPECT_EQ(Dl("convert " + Path("flat.json") + " -o " + Path("auto.json")).code, 0);
    EXPECT_EQ(Text(dir / "auto.json"), Text(dir / "N"));

    // 40 moves cannot be nested within 4 MiB.
    SerializableInstructionItemList big;
    auto main = Block(1);
    auto* prev = main.get();
    for (int i = 0; i < 40; ++i) {
        auto m = MoveBlock();
        prev->Slot(Link::Subsequent) = m;
        prev = m.get();
    }
    big.Add(main);
    const std::string bigPath = Save("Big", big);
    // The project writer changes to the flat form by itself here, so Save still produces a usable
    // file.
    EXPECT_NE(Text(dir / "Big").find("flatProjectVersion"), std::string::npos);
    const DlRun refuse = Dl("convert " + bigPath + " --nested -o " + Path("x.json"));
    EXPECT_EQ(refuse.code, 1);
    EXPECT_NE(refuse.err.find("too large for the nested form"), std::string::npos);
    // A refused conversion must not leave an output file behind.
    EXPECT_FALSE(fs::exists(dir / "x.json"));
    const DlRun compiled = Dl("compile " + bigPath + " -o " + Path("big.bin"));
    EXPECT_EQ(compiled.code, 0) << compiled.err;
    // The flat form compiles like the nested one: 40 moves plus three fixed records.
    EXPECT_EQ(bbtest::ReadBytes(dir / "big.bin").size(), 43u * 40);
}

TEST_F(BotblocksDlTest, BadInputGivesClearErrors) {
    std::ofstream(dir / "junk") << "{ not a project";
    fs::create_directory(dir / "adir");  // a directory is no file to read
    SerializableInstructionItemList noMain;
    noMain.Add(MoveBlock());
    SerializableInstructionItemList unknown;
    // The main block is present, so the unknown kind is the only thing wrong with this project.
    unknown.Add(With(Block(1), Link::Subsequent, Block(4242)));
    struct Case {
        std::string args;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"compile " + Path("missing") + " -o " + Path("o"), "cannot read the project"},
        {"compile " + Path("junk") + " -o " + Path("o"), "is no valid project"},
        {"compile " + Save("nomain", noMain) + " -o " + Path("o"), "has no main program block"},
        {"compile " + Save("unknown", unknown) + " -o " + Path("o"), "unknown kind 4242"},
        {"convert " + Path("junk") + " -o " + Path("o"), "is no valid project"},
        {"dump " + Path("missing"), "cannot read"},
        {"compile " + Path("adir") + " -o " + Path("o"), "cannot read the project"},
        {"dump " + Path("adir"), "cannot read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const DlRun r = Dl(c.args);
        EXPECT_EQ(r.code, 1) << "bad input";
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    // The failing compile and convert cases all name the same output, so one check after the loop
    // covers them.
    EXPECT_FALSE(fs::exists(dir / "o"));

    // Bad usage answers 2, as the other tools do.
    const std::string good = Save("good", ProjectOf({MoveBlock()}));
    // These commands use a valid project wherever they name one, so the exit code 2 can only come
    // from the command line. Slot 200 is the first value beyond the range.
    const std::vector<Case> usage = {
        {"compile", "PROJECT is required"},
        {"compile " + good, "--output is required"},
        {"compile " + good + " -o " + Path("o") + " --slot-start 200", "--slot-start must be between 0 and 199"},
        {"compile " + good + " -o " + Path("o") + " --language-symbol fr", "--language-symbol \"fr\" is not one of the robot's voices"},
        {"compile " + good + " -o " + Path("o") + " --no-such-option", "no-such-option"},
        {"frobnicate", "A subcommand is required"},
    };
    for (const auto& c : usage) {
        SCOPED_TRACE(c.args);
        const DlRun r = Dl(c.args);
        EXPECT_EQ(r.code, 2);
        // Searches both streams together, so the test does not depend on which one carries the
        // usage message.
        EXPECT_NE((r.err + r.out).find(c.message), std::string::npos) << r.err << r.out;
    }
    EXPECT_FALSE(fs::exists(dir / "o"));
}

}  // namespace
