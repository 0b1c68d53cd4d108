/*
 * Checks the instruction objects at rest: how they are created from a numeric code, which names
 * and defaults they carry, how they are linked into a tree and how they are released. The factory
 * turns a code into an instruction with empty links; the assembler then walks blocks through their
 * slots and copies what it finds into the links of the instructions those blocks hold. Assembling
 * again works on the same instructions, so links from an earlier pass have to be overwritten.
 * Nothing is executed here.
 */
#include <gtest/gtest.h>

#include "support/TestEnv.h"

#include "program/ActionInstructions.h"
#include "program/ControlInstructions.h"
#include "program/InstructionFactory.h"
#include "program/InstructionTreeAssembler.h"
#include "program/OperatorInstructions.h"
#include "program/SensorInstructions.h"

namespace {
using namespace program;

// The codes run in groups with gaps between them, such as 1008 to 2001. The list is written by
// hand, so a new kind is covered by the loop below after its code is added here.
const int kAllCodes[] = {1,    1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 2001, 2002, 2003, 2004,
                         2005, 2006, 2007, 2008, 2009, 3001, 3002, 3003, 3004, 3005, 3006, 3007, 3008,
                         3009, 3010, 3011, 3012, 3013, 3014, 3015, 3016, 3017, 3018, 4001, 4002, 4003,
                         4004, 4005, 4006, 4007, 5001, 5002, 5003, 5004, 5005, 5006, 5007};

// Logging off and a fresh data directory, as in every suite.
class InstructionModelTest : public bbtest::LoopTest {};

TEST_F(InstructionModelTest, EveryKindCreatesItsClassFreshAndIdle) {
    for (int code : kAllCodes) {
        SCOPED_TRACE(code);
        ASSERT_TRUE(IsInstructionItemType(code));
        auto i = InstructionFactory::Create(code);
        ASSERT_NE(i, nullptr);
        EXPECT_EQ(static_cast<int>(i->ItemType()), code);
        EXPECT_FALSE(i->isExecuteComplete);
        EXPECT_EQ(i->result, 0.0f);
        // Goes through the slots by number up to LINK_COUNT, so a slot added to the enum is
        // checked without a change here.
        for (int l = 0; l < Instruction::LINK_COUNT; ++l) EXPECT_EQ(i->LinkAt(static_cast<Instruction::Link>(l)), nullptr);
        EXPECT_TRUE(i->onExecuteStartDelegate.Empty());
        EXPECT_TRUE(i->onExecuteCompleteDelegate.Empty());
        EXPECT_FALSE(i->onSameLevelLeafNodeExecuteCompleteDelegate);
        EXPECT_FALSE(i->tmpOnExecuteCompleteHandler);
        EXPECT_STRNE(InstructionItemTypeName(i->ItemType()), "");
    }
    // 0 lies below the first code and 4008 directly after the 4001 to 4007 group, which a plain
    // check from lowest to highest code would let through. For an unknown code the factory returns
    // null and does not throw.
    EXPECT_FALSE(IsInstructionItemType(0));
    EXPECT_FALSE(IsInstructionItemType(4008));
    EXPECT_EQ(InstructionFactory::Create(9999), nullptr);
}

TEST_F(InstructionModelTest, ClassesOfKindsAndTheirDefaults) {
    struct Case {
        int code;
        const char* cls;
    };
    // Class names are compared letter by letter, unusual spellings included, so correcting one in
    // the class breaks this test.
    const Case cases[] = {{1, "MainProgramInstruction"},       {1001, "MovementInstuction"},     {3002, "ObstaclesInstruction"},
                          {3010, "DanlingInstruction"},          {3011, "Q12DanlingInstruction"},  {4003, "WaitTimeInstruction"},
                          {4004, "WaitUntilInstruction"},        {5006, "CompareEqualInstruction"}};
    for (const auto& c : cases) EXPECT_STREQ(InstructionFactory::Create(c.code)->ClassName(), c.cls);

    // The factory returns the base pointer; the cast reaches the fields of the class and at the
    // same time proves that the code gives this very class.
    auto show = std::dynamic_pointer_cast<ShowInstruction>(InstructionFactory::Create(InstructionItemType::ShowInstructionItem));
    ASSERT_TRUE(show);
    EXPECT_EQ(show->context, "");
    EXPECT_EQ(show->cacheMessId, 0);
    EXPECT_EQ(show->operand1Instruction, nullptr);
    EXPECT_EQ(NeckVerticalInstruction::defaultAngle, 0);
    EXPECT_STREQ(InstructionItemTypeName(InstructionItemType::ObstackesInstructionItem), "ObstackesInstructionItem");
    EXPECT_STREQ(InstructionItemTypeName(InstructionItemType::WaitTimeInstruction), "WaitTimeInstruction");
}

// These names are separate from ClassName(): MovementInstuction has the name "MovementInstruction"
// here, and some names contain spaces. The live tests look for such names in the log, for example
// "[Repeat Times Instruction]", so a changed name changes log lines.
TEST_F(InstructionModelTest, InstructionNames) {
    EXPECT_STREQ(MainProgramInstruction::INSTRUCTION_NAME, "MainProgramInstruction");
    EXPECT_STREQ(MovementInstuction::INSTRUCTION_NAME, "MovementInstruction");
    EXPECT_STREQ(RotateAndDelayInstruction::INSTRUCTION_NAME, "RotateAndDelayInstruction");
    EXPECT_STREQ(WaitUntilInstruction::INSTRUCTION_NAME, "Wait Until Instruction");
    EXPECT_STREQ(RepeatInstruction::INSTRUCTION_NAME, "Repeat Instruction");
    EXPECT_STREQ(RepeatTimesInstruction::INSTRUCTION_NAME, "Repeat Times Instruction");
    EXPECT_STREQ(RepeatUntilInstruction::INSTRUCTION_NAME, "Repeat Until Instruction");
    EXPECT_STREQ(DivisionInstruction::INSTRUCTION_NAME, "DivisionInstruction");
}

// A block for the assembly: its instruction and its slots.
struct TestBlock : IInstructionBlock {
    InstructionPtr instruction;
    // Plain pointers that own nothing; the blocks live on the stack of the test. The empty
    // initializer makes an unset slot report null, which stands for an empty slot.
    const TestBlock* slots[Instruction::LINK_COUNT] = {};
    explicit TestBlock(int code) : instruction(InstructionFactory::Create(code)) {}
    InstructionPtr GetInstruction() const override { return instruction; }
    const IInstructionBlock* GetLinkedBlock(Instruction::Link slot) const override { return slots[static_cast<int>(slot)]; }
    void Set(Instruction::Link slot, const TestBlock* b) { slots[static_cast<int>(slot)] = b; }
};

TEST_F(InstructionModelTest, AssemblyMirrorsTheBlocksAndClearsStaleLinks) {
    TestBlock main(1), ifBlock(4001), cond(5005), sensor(3004), move(1001), stop(1004);
    main.Set(Instruction::Link::Subsequent, &ifBlock);
    ifBlock.Set(Instruction::Link::Condition, &cond);
    ifBlock.Set(Instruction::Link::IfTrue, &move);
    ifBlock.Set(Instruction::Link::Subsequent, &stop);
    cond.Set(Instruction::Link::Operand1, &sensor);

    // The root is enough: the sensor is reached through Subsequent, Condition and Operand1, three
    // steps below main.
    InstructionTreeAssembler::Assemble(main);
    EXPECT_EQ(main.instruction->subsequentInstruction, ifBlock.instruction);
    EXPECT_EQ(ifBlock.instruction->ifConditionInstruction, cond.instruction);
    EXPECT_EQ(ifBlock.instruction->ifTrueInstruction, move.instruction);
    EXPECT_EQ(ifBlock.instruction->subsequentInstruction, stop.instruction);
    EXPECT_EQ(cond.instruction->operand1Instruction, sensor.instruction);
    EXPECT_EQ(cond.instruction->operand2Instruction, nullptr);

    // The stop block is removed and the sensor taken out of its slot: no stale links remain.
    ifBlock.Set(Instruction::Link::Subsequent, nullptr);
    cond.Set(Instruction::Link::Operand1, nullptr);
    // Runs on the same instructions as before. An assembler that wrote just the filled slots would
    // leave the stop block and the sensor linked; an empty slot must write null.
    InstructionTreeAssembler::Assemble(main);
    EXPECT_EQ(ifBlock.instruction->subsequentInstruction, nullptr);
    EXPECT_EQ(cond.instruction->operand1Instruction, nullptr);
    EXPECT_EQ(ifBlock.instruction->ifTrueInstruction, move.instruction);
}

// The typed 4 and the plugged instruction are kept side by side; setting the link must not clear
// the number.
TEST_F(InstructionModelTest, PluggedReporterKeepsTheTypedValue) {
    auto add = Instruction::Create<AdditionInstruction>();
    add->augend = 4;
    add->operand1Instruction = Instruction::Create<GyroInstruction>();
    EXPECT_EQ(add->augend, 4.0f);
    EXPECT_NE(add->operand1Instruction, nullptr);
}

// If each instruction released its successor from its own destructor, 100000 links would nest as
// many calls and could exhaust the stack. The extra loop child on each link makes the release deal
// with side branches too.
TEST_F(InstructionModelTest, LongChainIsReleasedWithoutDeepCalls) {
    auto head = Instruction::Create<MainProgramInstruction>();
    InstructionPtr prev = head;
    for (int i = 0; i < 100000; ++i) {
        auto m = Instruction::Create<MovementInstuction>();
        m->loopInstruction = Instruction::Create<StopMovementInstruction>();
        prev->subsequentInstruction = m;
        prev = m;
    }
    std::weak_ptr<Instruction> last = prev;
    // prev still owns the tail, so it has to be let go before head; otherwise the weak pointer
    // would not expire even after a correct release.
    prev.reset();
    head.reset();
    EXPECT_TRUE(last.expired());
}

}  // namespace
