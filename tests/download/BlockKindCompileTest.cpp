// Every kind of the catalogue through the compiler: each compiles to the records of its family
// and leaves the chain after it to be compiled (or ends it, for the forever loop).
#include <gtest/gtest.h>

#include <map>

#include "download/ScratchDownloadController.h"
#include "download/TreeBuilders.h"
#include "platform/engine/scene/GameObject.h"
#include "program/BlockKindCatalogue.h"
#include "program/InstructionFactory.h"
#include "support/TestEnv.h"

namespace {
using namespace bbtest::tree;
using download::ScratchDownloadCommand;
using download::ScratchDownloadController;
using program::BlockFamily;
using program::InstructionItemType;

// Function codes as they stand in bytes 8 and 9 of a record: calculation, jump, step, rotate and
// stop.
constexpr int kCalc = 21, kJump = 22, kStep = 24, kRotate = 561, kStop = 563;

// The code is little-endian: 561 is stored as 0x31, 0x02, and 49 + 2 * 256 gives 561 back.
int Function(const ScratchDownloadCommand& c) { return c.Bytes()[8] | (c.Bytes()[9] << 8); }

class BlockKindCompileTest : public bbtest::LoopTest {
protected:
    void SetUp() override {
        LoopTest::SetUp();
        controller = engine::GameObject::Create("download")->AddComponent<ScratchDownloadController>();
    }
    ScratchDownloadController* controller = nullptr;
};

TEST_F(BlockKindCompileTest, EveryKindCompiles) {
    // The operator characters of the calculation records, ASCII.
    const std::map<InstructionItemType, int> operators = {
        {InstructionItemType::AdditionInstructionItem, 43},       {InstructionItemType::SubtractionInstructionItem, 45},
        {InstructionItemType::MultiplicationInstructionItem, 42}, {InstructionItemType::DivisionInstructionItem, 47},
        {InstructionItemType::CompareLessThanInstructionItem, 60}, {InstructionItemType::CompareEqualInstructionItem, 122},
        {InstructionItemType::CompareGreaterThanInstructionItem, 62},
    };
    // Counted so that the check after the loop fails if the catalogue comes back short or empty,
    // when the loop alone would pass.
    int compiled = 0;
    for (const auto& kind : program::BlockKindCatalogue::Kinds()) {
        SCOPED_TRACE(kind.typeName);
        program::InstructionPtr x = program::InstructionFactory::Create(kind.code());
        ASSERT_TRUE(x);
        program::InstructionPtr main;
        switch (kind.family) {
            case BlockFamily::Head:
                // A head block is the root of a program itself, so the stop block is hung directly
                // on it instead of going through Program().
                main = x;
                main->subsequentInstruction = StopMove();
                break;
            case BlockFamily::Operator: {
                // An operator yields a value and cannot stand in a chain, so a show block takes it
                // as its operand and the chain becomes show, then stop.
                auto show = Make<program::ShowInstruction>();
                show->operand1Instruction = x;
                main = Program({show, StopMove()});
                break;
            }
            case BlockFamily::Control:
                // All four slots are filled whatever the kind, so one setup serves every control
                // block. The null operands make the comparison use the plain numbers, 1 < 2.
                x->ifConditionInstruction = Less(nullptr, 1, nullptr, 2);
                x->ifTrueInstruction = Rotate();
                x->ifFalseInstruction = Rotate();
                x->loopInstruction = Rotate();
                // The count is set because a loop that runs zero times is left out together with
                // the rest of its chain, and the stop block would be missing below.
                if (kind.type == InstructionItemType::RepeatTimesInstructionItem)
                    static_cast<program::RepeatTimesInstruction&>(*x).times = 2;
                main = Program({x, StopMove()});
                break;
            default:
                main = Program({x, StopMove()});
                break;
        }
        // Read before compiling, since the controller is shared by all kinds and the difference
        // gives the slots this one compile took.
        const int16_t slotBefore = controller->CurrentRefIndex();
        const auto& list = controller->GetScratchDownloadCommandList("kinds", main.get());
        // Header, program name and end record make three. With fewer, the iterator range below
        // would be invalid.
        ASSERT_GE(list.size(), 3u);
        // Copies what lies between the first two records and the end record, so every index and
        // size below counts block records alone.
        const std::vector<ScratchDownloadCommand> blocks(list.begin() + 2, list.end() - 1);
        ASSERT_FALSE(blocks.empty());
        const int slotsUsed = controller->CurrentRefIndex() - slotBefore;
        ++compiled;

        // The chain after the block is compiled, except after the forever loop.
        if (kind.type == InstructionItemType::RepeatInstructionItem)
            EXPECT_EQ(Function(blocks.back()), kStep);
        else
            EXPECT_EQ(Function(blocks.back()), kStop);

        switch (kind.family) {
            case BlockFamily::Head:
                // The head adds no record of its own; the one left is the stop block.
                EXPECT_EQ(blocks.size(), 1u);
                break;
            case BlockFamily::Motion:
            case BlockFamily::SoundAndLight:
                // One record for the block and one for the stop block.
                EXPECT_EQ(blocks.size(), 2u);
                EXPECT_EQ(slotsUsed, 0);
                break;
            case BlockFamily::Sensor:
                EXPECT_EQ(blocks.size(), 2u);
                // Readings land in a value slot; the show block reads none.
                EXPECT_EQ(slotsUsed, kind.type == InstructionItemType::ShowInstructionItem ? 0 : 1);
                break;
            case BlockFamily::Operator:
                // Calculation, show, stop. This has to be an assertion because blocks[0] is read
                // next.
                ASSERT_EQ(blocks.size(), 3u);
                EXPECT_EQ(Function(blocks[0]), kCalc);
                // The operator travels as a float in parameter 3, so addition gives 43.0f. An
                // operator kind absent from the table makes at() throw, which fails the test.
                EXPECT_EQ(blocks[0].ParameterValue(3), static_cast<float>(operators.at(kind.type)));
                break;
            case BlockFamily::Control: {
                if (kind.type == InstructionItemType::WaitTimeInstruction) {
                    EXPECT_EQ(blocks.size(), 2u);
                    break;
                }
                // Collected over all the records, because their number and order differ between
                // the control kinds.
                bool flow = false, body = false;
                for (const auto& b : blocks) {
                    flow = flow || Function(b) == kJump || Function(b) == kStep;
                    body = body || Function(b) == kRotate;
                }
                EXPECT_TRUE(flow);
                // Wait-until has a condition but no body, so the rotate blocks put into its other
                // slots must leave no record; the other kinds that get here must compile theirs.
                EXPECT_EQ(body, kind.type != InstructionItemType::WaitUntilInstruction);
                break;
            }
        }
    }
    EXPECT_EQ(compiled, 50);
}

}  // namespace
