// The compiler's record map: which block each record came from, and which blocks a download file
// cannot act on. The compiled bytes are the ones the byte-for-byte tests pin down.
#include <gtest/gtest.h>

#include "download/ScratchDownloadController.h"
#include "download/TreeBuilders.h"
#include "platform/engine/scene/GameObject.h"
#include "program/ActionInstructions.h"
#include "program/ControlInstructions.h"
#include "program/SensorInstructions.h"
#include "support/TestEnv.h"

namespace {
using namespace bbtest::tree;
using download::ScratchDownloadController;
using program::Instruction;

class RecordMapTest : public bbtest::LoopTest {
protected:
    void SetUp() override {
        LoopTest::SetUp();
        compiler = engine::GameObject::Create("download")->AddComponent<ScratchDownloadController>();
    }
    ScratchDownloadController* compiler = nullptr;
};

}  // namespace

TEST_F(RecordMapTest, WorkedExampleOneMapsEveryRecordToItsBlockInOrder) {
    auto move = Move(0, 50);
    auto distance = Distance(0);
    auto less = Less(distance, 0, nullptr, 20);
    auto stop = StopMove();
    auto cond = If(less, stop);
    auto wait = Wait(1);
    auto main = Program({move, cond, wait});
    const auto& list = compiler->GetScratchDownloadCommandList("Program", main.get());
    const auto& map = compiler->RecordInstructions();
    ASSERT_EQ(map.size(), list.size());
    // header, name, move, distance, calculation, jump, stop, wait, end
    std::vector<const Instruction*> want{nullptr, nullptr, move.get(), distance.get(), less.get(),
                                         cond.get(), stop.get(), wait.get(), nullptr};
    EXPECT_EQ(map, want);
    EXPECT_EQ(compiler->RecordsOf(cond.get()), std::vector<size_t>{5});
    EXPECT_EQ(ScratchDownloadController::FunctionOf(list[5]), 22);
    // Blocks with a record, in order of their first record, are the blocks in program order.
    std::vector<const Instruction*> lit;
    for (auto* x : map)
        if (x && std::find(lit.begin(), lit.end(), x) == lit.end()) lit.push_back(x);
    EXPECT_EQ(lit, (std::vector<const Instruction*>{move.get(), distance.get(), less.get(), cond.get(), stop.get(), wait.get()}));
    // The distance sensor of the later models shares function code 0: the robot reads it only
    // as the code-0 reading, so it is listed; everything else acts.
    EXPECT_EQ(compiler->InstructionsWithoutActingRecord(), std::vector<const Instruction*>{distance.get()});
}

TEST_F(RecordMapTest, LoopsMapTheirCountersAndStepsToTheLoopBlock) {
    auto rotate = Rotate(0, 25);
    auto loop = RepeatTimes(3, rotate);
    auto main = Program({loop});
    compiler->GetScratchDownloadCommandList("Program", main.get());
    const auto& map = compiler->RecordInstructions();
    // counter := 0, test, jump, rotate, counter + 1, step: all but the rotate are the loop's.
    EXPECT_EQ(compiler->RecordsOf(loop.get()), (std::vector<size_t>{2, 3, 4, 6, 7}));
    EXPECT_EQ(compiler->RecordsOf(rotate.get()), std::vector<size_t>{5});
    EXPECT_EQ(map.back(), nullptr);
    EXPECT_TRUE(compiler->InstructionsWithoutActingRecord().empty());
}

TEST_F(RecordMapTest, CodeZeroBlocksAndDroppedBlocksAreListedAndAStaleMapIsCleared) {
    auto neck = Make<program::NeckVerticalInstruction>();
    auto suction = Make<program::AspirationStartInstruction>();
    auto show = Make<program::ShowInstruction>();
    auto move = Move(0, 20);
    auto waitUntil = WaitUntil(Less(Distance(0), 0, nullptr, 30));  // last in its chain: no record
    auto main = Program({neck, move, suction, show, waitUntil});
    compiler->GetScratchDownloadCommandList("Program", main.get());
    EXPECT_EQ(compiler->InstructionsWithoutActingRecord(),
              (std::vector<const Instruction*>{neck.get(), suction.get(), show.get(), waitUntil.get()}));
    EXPECT_EQ(compiler->RecordsOf(waitUntil.get()), std::vector<size_t>{});

    // An operand whose records give no result (a forever loop around nothing that compiles) is
    // taken back out of the list, and out of the map with it.
    auto forever = Make<program::RepeatInstruction>();
    forever->loopInstruction = WaitUntil(Touch());
    auto less = Less(forever, 0, nullptr, 1);
    auto stop = StopMove();
    auto main2 = Program({If(less, stop)});
    const auto& list = compiler->GetScratchDownloadCommandList("Program", main2.get());
    ASSERT_EQ(compiler->RecordInstructions().size(), list.size());
    EXPECT_TRUE(compiler->RecordsOf(forever.get()).empty());
    EXPECT_EQ(compiler->RecordsOf(less.get()), std::vector<size_t>{2});
    EXPECT_EQ(compiler->RecordsOf(stop.get()), std::vector<size_t>{4});
    for (auto* x : compiler->RecordInstructions()) EXPECT_NE(x, neck.get()) << "a stale entry of the first compile";
}
