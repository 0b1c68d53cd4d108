/*
 * Compiles small instruction trees with ScratchDownloadController and compares the resulting
 * 40-byte records, byte for byte, with records encoded separately by the test helpers. A tree
 * usually goes through Blocks, which checks the header, name and end records around the program
 * and hands back what lies between them for ExpectRecords. Two counters run through the results:
 * the record index starts again with each compile, while the slot counter, which says where a
 * reporter saves its value, goes on from compile to compile and returns to 0 after 199. That is
 * why the table tests set the slot counter before each case. The controller also refills one list
 * on every compile, so a reference to an earlier result shows the later program.
 */
#include "download/ScratchDownloadController.h"

#include <gtest/gtest.h>

#include "download/TreeBuilders.h"
#include "platform/engine/scene/GameObject.h"
#include "support/LogCapture.h"
#include "support/TestEnv.h"

namespace {
using namespace bbtest::tree;
using download::ScratchDownloadCommand;
using download::ScratchDownloadController;
using program::InstructionPtr;

// Tests that expect slots from 0 without setting the counter rely on it standing at 0 once SetUp
// is done.
class ScratchDownloadControllerTest : public bbtest::LoopTest {
protected:
    void SetUp() override {
        LoopTest::SetUp();
        // The controller is a component, so it is made by adding it to a game object; the fixture
        // keeps a plain pointer and does not delete it.
        controller = engine::GameObject::Create("download")->AddComponent<ScratchDownloadController>();
    }

    // Compiles with the record counter starting at 1 after the name record, checks the frame
    // records and answers the block records (everything between name and end).
    std::vector<ScratchDownloadCommand> Blocks(const InstructionPtr& main, const std::string& name = "Program") {
        // This reference is good for the current program until the next compile refills the list.
        const auto& list = controller->GetScratchDownloadCommandList(name, main.get());
        EXPECT_GE(list.size(), 3u);
        EXPECT_EQ(list.front().Bytes(), Encode({"AP"}));
        EXPECT_EQ(list[1].Bytes(), NameRecord(name));
        // The end record carries the next free index. The header takes no number and the name
        // record has 0, so a list of 3 records ends with index 1 and a list of 9 with index 7.
        EXPECT_EQ(list.back().Bytes(), Encode({"ED", static_cast<int>(list.size()) - 2}));
        // Returns copies, so a test can keep these records across another compile. Element 0 is
        // the record with index 1.
        return {list.begin() + 2, list.end() - 1};
    }

    ScratchDownloadController* controller = nullptr;
};

void ExpectRecords(const std::vector<ScratchDownloadCommand>& got, const std::vector<Rec>& want) {
    // A wrong count leaves this function before the loop can read past the shorter list. It does
    // not stop the calling test, which goes on to its next case.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        const auto expected = Encode(want[i]);
        // Compares whole records as hex text, checksum included, so a failure prints both byte
        // rows side by side.
        EXPECT_EQ(Hex(got[i].Bytes().data(), 40), Hex(expected.data(), 40)) << "record " << i << " " << got[i].ToString();
    }
}

// Function codes as the records carry them. A kCalc record holds the left operand, the right
// operand and the operator code, and saves its result in its slot. A kJump record holds the tested
// slot, then the index to go to when true and the index when false. A kStep record holds one
// target index, which may lie behind it (a loop) or ahead of it (over an else branch).
constexpr int kMove = 560, kRotate = 561, kStop = 563, kCalc = 21, kJump = 22, kStep = 24, kWait = 3;

// The five worked programs, byte for byte.
struct Worked {
    const char* what;
    // A function and not a finished tree, so each case builds its own nodes when it runs.
    std::function<InstructionPtr()> program;
    // Value given to the slot counter before the compile; the slot numbers in the expected records
    // count from it.
    int slotStart;
    std::vector<Rec> records;
};

TEST_F(ScratchDownloadControllerTest, WorkedExamples) {
    // Example 2 shows how a counted loop works. Record 1 puts 0 + 0 in slot 0, record 2 compares
    // slot 0 with 3 into slot 1, and record 5 adds 1 back into slot 0. Record 6 steps to 2 and not
    // to 1, because running record 1 again would set the count back to 0. When the comparison
    // fails, the jump goes to 7, the end record.
    const std::vector<Worked> cases = {
        {"1: move, if distance < 20 then stop, wait 1",
         [] {
             // The distance is saved in slot 0, the comparison reads slot 0 and saves in slot 1,
             // and the jump tests slot 1. True goes to 5, the stop; false goes to 6, the wait that
             // follows the If.
             return Program({Move(0, 50), If(Less(Distance(0), 0, nullptr, 20), StopMove()), Wait(1)});
         },
         0,
         {{"CD", 1, kMove, {P{0, 0}, P{0, 50}}},
          {"CD", 2, 0, {P{0, 0}}, 0},
          {"CD", 3, kCalc, {P{1, 0}, P{0, 20}, P{0, 60}}, 1},
          {"CD", 4, kJump, {P{1, 1}, P{0, 5}, P{0, 6}}},
          {"CD", 5, kStop},
          {"CD", 6, kWait, {P{0, 1}}}}},
        {"2: repeat 3 times rotate",
         [] { return Program({RepeatTimes(3, Rotate(0, 0))}); },
         0,
         {{"CD", 1, kCalc, {P{0, 0}, P{0, 0}, P{0, 43}}, 0},
          {"CD", 2, kCalc, {P{1, 0}, P{0, 3}, P{0, 60}}, 1},
          {"CD", 3, kJump, {P{1, 1}, P{0, 4}, P{0, 7}}},
          {"CD", 4, kRotate},
          {"CD", 5, kCalc, {P{1, 0}, P{0, 1}, P{0, 43}}, 0},
          {"CD", 6, kStep, {P{0, 2}}}}},
        {"3: if-else with one record per part, from counter 1",
         [] { return Program({IfElse(Touch(), Move(0, 0), StopMove())}); },
         0,
         {{"CD", 1, 0, {}, 0},
          {"CD", 2, kJump, {P{1, 0}, P{0, 3}, P{0, 5}}},
          {"CD", 3, kMove},
          {"CD", 4, kStep, {P{0, 6}}},
          {"CD", 5, kStop}}},
        {"4: repeat until touch, move; then stop",
         [] { return Program({RepeatUntil(Touch(), Move(0, 0)), StopMove()}); },
         0,
         {{"CD", 1, 0, {}, 0},
          {"CD", 2, kJump, {P{1, 0}, P{0, 5}, P{0, 3}}},
          {"CD", 3, kMove},
          {"CD", 4, kStep, {P{0, 1}}},
          {"CD", 5, kStop}}},
        {"5: wait until distance < 30, then move",
         [] { return Program({WaitUntil(Less(Distance(0), 0, nullptr, 30)), Move(0, 0)}); },
         0,
         {{"CD", 1, 0, {P{0, 0}}, 0},
          {"CD", 2, kCalc, {P{1, 0}, P{0, 30}, P{0, 60}}, 1},
          {"CD", 3, kJump, {P{1, 1}, P{0, 5}, P{0, 4}}},
          {"CD", 4, kStep, {P{0, 1}}},
          {"CD", 5, kMove}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this the second case would go on from the slots used by the first, and its
        // expected numbers would not match.
        controller->SetCurrentRefIndex(static_cast<int16_t>(c.slotStart));
        ExpectRecords(Blocks(c.program()), c.records);
    }
}

TEST_F(ScratchDownloadControllerTest, WorkedExampleOneIsNineRecordsAndTheSecondCompileContinuesTheSlots) {
    auto main = Program({Move(0, 50), If(Less(Distance(0), 0, nullptr, 20), StopMove()), Wait(1)});
    // Six block records plus header, name and end make 9, and 9 times 40 bytes is 360.
    EXPECT_EQ(controller->GetCompiledInstructionBytes("Program", main.get()).size(), 360u);
    // The distance took slot 0 and the comparison slot 1, so 2 is the next one to hand out.
    EXPECT_EQ(controller->CurrentRefIndex(), 2);
    auto again = Blocks(main);
    EXPECT_EQ(again[1].returnValueSaveIndex(), 2);
    EXPECT_EQ(again[2].returnValueSaveIndex(), 3);
    // References move along with the slots: the comparison now reads slot 2 and the jump tests
    // slot 3. ParameterValue counts parameters from 1.
    EXPECT_FLOAT_EQ(again[2].ParameterValue(1), 2.0f);
    EXPECT_FLOAT_EQ(again[3].ParameterValue(1), 3.0f);
    // The record counter starts again: the same indices as the first time.
    EXPECT_EQ(again[0].index(), 1);
    EXPECT_EQ(again[5].index(), 6);
}

TEST_F(ScratchDownloadControllerTest, EmptyProgramIsThreeRecords) {
    auto main = Program({});
    const auto bytes = controller->GetCompiledInstructionBytes("Program", main.get());
    ASSERT_EQ(bytes.size(), 120u);
    const auto& list = controller->GetScratchDownloadCommandList("Program", main.get());
    ASSERT_EQ(list.size(), 3u);
    // The index lies in bytes 4 and 5, low byte first. Header and name record both carry 0.
    EXPECT_EQ(list[0].Bytes()[4] | (list[0].Bytes()[5] << 8), 0);
    EXPECT_EQ(list[1].index(), 0);
    EXPECT_EQ(list[2].Bytes(), Encode({"ED", 1}));
    // No main instruction compiles the same way.
    EXPECT_EQ(controller->GetCompiledInstructionBytes("Program", nullptr).size(), 120u);
}

// Nested bodies and branches take their numbers from the same counter as the main chain, which is
// what lets a jump target be used as a position in the list.
TEST_F(ScratchDownloadControllerTest, EveryRecordIndexIsItsPositionMinusOne) {
    auto main = Program({Move(0, 10), RepeatTimes(2, Chain({Rotate(), IfElse(Touch(), StopMove(), Wait(0.5f))})),
                         If(Distance(), Move(1, 10)), Wait(2)});
    const auto& list = controller->GetScratchDownloadCommandList("p", main.get());
    // Starts at 1 because the header, at position 0, has no number of its own. The end record is
    // covered too.
    for (size_t i = 1; i < list.size(); ++i) EXPECT_EQ(list[i].index(), static_cast<int>(i) - 1);
}

// An incomplete block acts in one of two ways here. An If or if-else that lacks a part is left out
// and the chain goes on after it, while a counted loop with no turns or no body ends the chain, so
// the stop behind it yields no record. Jumps out of the last block aim at the end record: with
// three block records that is index 4.
TEST_F(ScratchDownloadControllerTest, ControlFlowEdgeCases) {
    struct Case {
        const char* what;
        std::function<InstructionPtr()> program;
        std::vector<Rec> records;
    };
    const std::vector<Case> cases = {
        {"if as last block jumps to the end record when false",
         [] { return Program({If(Touch(), Move(0, 0))}); },
         {{"CD", 1, 0, {}, 0}, {"CD", 2, kJump, {P{1, 0}, P{0, 3}, P{0, 4}}}, {"CD", 3, kMove}}},
        {"repeat-until as last block leaves to the end record",
         [] { return Program({RepeatUntil(Touch(), Move(0, 0))}); },
         {{"CD", 1, 0, {}, 0}, {"CD", 2, kJump, {P{1, 0}, P{0, 5}, P{0, 3}}}, {"CD", 3, kMove}, {"CD", 4, kStep, {P{0, 1}}}}},
        {"repeat-until without a body: both targets the next record",
         [] { return Program({RepeatUntil(Touch(), nullptr), StopMove()}); },
         {{"CD", 1, 0, {}, 0}, {"CD", 2, kJump, {P{1, 0}, P{0, 3}, P{0, 3}}}, {"CD", 3, kStop}}},
        {"wait-until as last block yields nothing",
         [] { return Program({Move(0, 0), WaitUntil(Touch())}); },
         {{"CD", 1, kMove}}},
        {"repeat-times 0 ends the chain", [] { return Program({RepeatTimes(0, Move(0, 0)), StopMove()}); }, {}},
        {"repeat-times without a body ends the chain", [] { return Program({RepeatTimes(3, nullptr), StopMove()}); }, {}},
        {"if without a condition is skipped", [] { return Program({If(nullptr, Move(0, 0)), StopMove()}); }, {{"CD", 1, kStop}}},
        {"if without a branch is skipped", [] { return Program({If(Touch(), nullptr), StopMove()}); }, {{"CD", 1, kStop}}},
        {"if-else without else is skipped", [] { return Program({IfElse(Touch(), Move(0, 0), nullptr), StopMove()}); },
         {{"CD", 1, kStop}}},
        {"forever loop steps back; the chain after it is not compiled",
         [] { return Program({Make<program::RepeatInstruction>(), Move(0, 0)}); },
         {}},
        {"a block of another kind ends the chain", [] { return Program({Make<program::MainProgramInstruction>(), Move(0, 0)}); }, {}},
        {"two plugged-in sensors come before the calculation, in operand order; wait-until steps back to the first",
         [] { return Program({WaitUntil(Less(Distance(1), 0, Touch(), 0)), StopMove()}); },
         {{"CD", 1, 0, {P{0, 1}}, 0},
          {"CD", 2, 0, {}, 1},
          {"CD", 3, kCalc, {P{1, 0}, P{1, 1}, P{0, 60}}, 2},
          {"CD", 4, kJump, {P{1, 2}, P{0, 6}, P{0, 5}}},
          {"CD", 5, kStep, {P{0, 1}}},
          {"CD", 6, kStop}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The expected slots are written as if each case were the first compile.
        controller->SetCurrentRefIndex(0);
        ExpectRecords(Blocks(c.program()), c.records);
    }
}

TEST_F(ScratchDownloadControllerTest, ForeverLoopRecords) {
    auto loop = Make<program::RepeatInstruction>();
    // The body becomes records 2 and 3, and record 4 steps back to 2, the first record of the
    // body. The move placed after the loop yields nothing, since the chain stops at a forever
    // loop.
    loop->loopInstruction = Chain({Move(0, 1), Wait(0.5f)});
    ExpectRecords(Blocks(Program({StopMove(), loop, Move(1, 1)})),
                  {{"CD", 1, kStop}, {"CD", 2, kMove, {P{0, 0}, P{0, 1}}}, {"CD", 3, kWait, {P{0, 0.5f}}}, {"CD", 4, kStep, {P{0, 2}}}});
}

TEST_F(ScratchDownloadControllerTest, ShowWithPluggedOperatorInThenBranch) {
    auto add = Make<program::AdditionInstruction>();
    // The addition is itself fed by a sensor, so the records come innermost first: the distance
    // into slot 1, then slot 1 + 2.5 into slot 2, then the show that reads slot 2. These three
    // records form the branch, so the false target is 6.
    add->operand1Instruction = Distance();
    add->addend = 2.5f;
    auto show = Make<program::ShowInstruction>();
    show->operand1Instruction = add;
    // A plugged operand that gives a result wins over the text, so these letters do not reach the
    // record.
    show->context = "ignored";
    ExpectRecords(Blocks(Program({If(Touch(), show)})),
                  {{"CD", 1, 0, {}, 0},
                   {"CD", 2, kJump, {P{1, 0}, P{0, 3}, P{0, 6}}},
                   {"CD", 3, 0, {P{0, 0}}, 1},
                   {"CD", 4, kCalc, {P{1, 1}, P{0, 2.5f}, P{0, 43}}, 2},
                   {"CD", 5, 0, {P{1, 2}}}});
}

TEST_F(ScratchDownloadControllerTest, ShowWithTextAndGreyIndexPlusOne) {
    auto show = Make<program::ShowInstruction>();
    show->context = "Hi";
    auto grey = Make<program::GreyInstruction>();
    grey->index = 2;
    const auto blocks = Blocks(Program({show, grey}));
    ASSERT_EQ(blocks.size(), 2u);
    // Text starts at byte 11, after the type byte of the first parameter, whereas the program name
    // starts at byte 10.
    EXPECT_EQ(blocks[0].Bytes()[11], 'H');
    EXPECT_EQ(blocks[0].Bytes()[12], 'i');
    // The index is written one higher than the block holds it: 2 becomes 3.
    EXPECT_FLOAT_EQ(blocks[1].ParameterValue(1), 3.0f);
    // The show block before it took no slot, so the first one is still free.
    EXPECT_EQ(blocks[1].returnValueSaveIndex(), 0);
}

// Both operands are typed, so no sensor record comes first and the calculation is record 1. The
// operands 7 and 2 differ, so a swapped order would show.
TEST_F(ScratchDownloadControllerTest, OperatorCodesAndTypedOperands) {
    struct Case {
        InstructionPtr op;
        int code;
    };
    auto sub = Make<program::SubtractionInstruction>();
    sub->minuend = 7;
    sub->subtrahend = 2;
    auto mul = Make<program::MultiplicationInstruction>();
    mul->multiplicand = 7;
    mul->multiplier = 2;
    auto div = Make<program::DivisionInstruction>();
    div->dividend = 7;
    div->divisor = 2;
    auto eq = Make<program::CompareEqualInstruction>();
    eq->operandA = 7;
    eq->operandB = 2;
    auto gt = Make<program::CompareGreaterThanInstruction>();
    gt->operandA = 7;
    gt->operandB = 2;
    const Case cases[] = {{sub, 45}, {mul, 42}, {div, 47}, {eq, 122}, {gt, 62}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        controller->SetCurrentRefIndex(0);
        ExpectRecords(Blocks(Program({If(c.op, StopMove())})),
                      {{"CD", 1, kCalc, {P{0, 7}, P{0, 2}, P{0, static_cast<float>(c.code)}}, 0},
                       {"CD", 2, kJump, {P{1, 0}, P{0, 3}, P{0, 4}}},
                       {"CD", 3, kStop}});
    }
}

TEST_F(ScratchDownloadControllerTest, ComparisonEqualLogsWhenFirstOperandIsPlugged) {
    // Opened before the compile so that the lines logged during it are captured.
    bbtest::LogCapture cap;
    auto eq = Make<program::CompareEqualInstruction>();
    eq->operand1Instruction = Touch();
    // The returned records are not needed, but the header, name and end checks inside Blocks still
    // run.
    Blocks(Program({If(eq, StopMove())}));
    EXPECT_EQ(cap.Count("不是空"), 1);
    EXPECT_TRUE(cap.Contains("[0][Header][55,AA,97,00,00,00,41,50,"));  // the record dump
}

TEST_F(ScratchDownloadControllerTest, SlotsWrapAfter199) {
    std::vector<InstructionPtr> sensors;
    auto main = Make<program::MainProgramInstruction>();
    InstructionPtr prev = main;
    // A sensor placed directly in the chain also takes a slot, so 201 of them use slots 0 to 199
    // and then 0 again.
    for (int i = 0; i < 201; ++i) {
        auto s = Touch();
        prev->subsequentInstruction = s;
        prev = s;
    }
    const auto blocks = Blocks(main);
    ASSERT_EQ(blocks.size(), 201u);
    for (int i = 0; i < 200; ++i) EXPECT_EQ(blocks[static_cast<size_t>(i)].returnValueSaveIndex(), i);
    EXPECT_EQ(blocks[200].returnValueSaveIndex(), 0);
    // The record index does not wrap with the slots.
    EXPECT_EQ(blocks[200].index(), 201);
}

// A condition or operand that compiles to nothing has no slot: it counts as missing (condition)
// or as the typed value (operand), and whatever it appended is taken back.
TEST_F(ScratchDownloadControllerTest, ReporterWithoutResultRecord) {
    struct Case {
        const char* what;
        std::function<InstructionPtr()> program;
        std::vector<Rec> records;
    };
    // A wait-until without a follower compiles to nothing.
    auto nothing = [] { return WaitUntil(Touch()); };
    // An if-else without else yields no result but compiles its successor.
    auto appendsButNoResult = [] {
        // The missing else makes this block yield no record, but the move linked behind it is
        // compiled and has to be removed again. Expecting the following stop at index 1 shows that
        // the record counter goes back as well.
        auto ie = IfElse(Touch(), Move(0, 0), nullptr);
        ie->subsequentInstruction = Move(1, 1);
        return ie;
    };
    const std::vector<Case> cases = {
        {"if: skipped, chain goes on", [&] { return Program({If(nothing(), Move(0, 0)), StopMove()}); }, {{"CD", 1, kStop}}},
        {"if: records of the condition are taken back",
         [&] { return Program({If(appendsButNoResult(), Move(0, 0)), StopMove()}); },
         {{"CD", 1, kStop}}},
        {"if-else: skipped", [&] { return Program({IfElse(nothing(), Move(0, 0), Move(1, 0)), StopMove()}); }, {{"CD", 1, kStop}}},
        {"wait-until: ends the chain", [&] { return Program({WaitUntil(nothing()), StopMove()}); }, {}},
        {"repeat-until: ends the chain", [&] { return Program({RepeatUntil(nothing(), Move(0, 0)), StopMove()}); }, {}},
        {"operand: the typed value",
         [&] { return Program({If(Less(appendsButNoResult(), 4, nullptr, 9), StopMove())}); },
         {{"CD", 1, kCalc, {P{0, 4}, P{0, 9}, P{0, 60}}, 0}, {"CD", 2, kJump, {P{1, 0}, P{0, 3}, P{0, 4}}}, {"CD", 3, kStop}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Puts the slots back to 0, which the operand case needs: its calculation is expected in
        // slot 0.
        controller->SetCurrentRefIndex(0);
        ExpectRecords(Blocks(c.program()), c.records);
    }
}

TEST_F(ScratchDownloadControllerTest, ShowWithOperandWithoutResultShowsItsText) {
    auto show = Make<program::ShowInstruction>();
    show->context = "ok";
    // A wait-until with nothing after it compiles to no record, so the show has no slot to read
    // and falls back to its text.
    show->operand1Instruction = WaitUntil(Touch());
    const auto blocks = Blocks(Program({show}));
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].Bytes()[11], 'o');
    // Type 0 marks a value held in the record itself; a slot reference would have type 1.
    EXPECT_EQ(blocks[0].ParameterType(1), 0);
}

TEST_F(ScratchDownloadControllerTest, TheListIsReusedByTheNextCompile) {
    auto a = Program({Move(0, 0), Move(0, 0)});
    const auto& first = controller->GetScratchDownloadCommandList("a", a.get());
    // Header, name, two moves and end.
    EXPECT_EQ(first.size(), 5u);
    auto b = Program({});
    const auto& second = controller->GetScratchDownloadCommandList("b", b.get());
    EXPECT_EQ(&first, &second);
    // The first reference now shows program b, whose list is header, name and end. A caller that
    // needs the earlier records must copy them before compiling again.
    EXPECT_EQ(first.size(), 3u);
}

// A compile that made one nested call for each following block would go 10,000 calls deep here.
TEST_F(ScratchDownloadControllerTest, LongChainCompilesWithoutDeepCalls) {
    auto main = Make<program::MainProgramInstruction>();
    InstructionPtr prev = main;
    for (int i = 0; i < 10000; ++i) {
        auto m = (i % 3 == 0) ? If(Touch(), Move(0, 1)) : Move(1, 2);
        prev->subsequentInstruction = m;
        prev = m;
    }
    const auto& list = controller->GetScratchDownloadCommandList("long", main.get());
    // An If gives three records: sensor, jump and move. The sum is 3 + 6666 + 10002 = 16671.
    EXPECT_EQ(list.size(), 3u + 6666u + 3334u * 3u);  // 10,000 blocks, a third of them If
    EXPECT_EQ(list.back().Bytes()[6], 'E');
}

}  // namespace
