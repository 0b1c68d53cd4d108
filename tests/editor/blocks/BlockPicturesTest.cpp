// Reference pictures of the first six block layouts on a workspace: idle, and with one block's
// instruction running (its frame lit), at zoom 1 and zoom 2.
#include <gtest/gtest.h>

#include "editor/blocks/InstructionRunningStateIndicator.h"
#include "editor/support/EditorTest.h"
#include "platform/engine/ui/Image.h"

namespace {

using editor::blocks::InstructionItemBase;

class BlockPicturesTest : public bbtest::EditorTest {
protected:
    // Head -> Move -> Repeat { If (distance) { } }, and a free addition block.
    void BuildProgram(float zoom) {
        palette->gameObject()->SetActive(false);
        blockRoot->SetLocalScale({zoom, zoom, 1});
        auto* head = Place("main_program_instruction_item", 100, 12);
        move = Place("move_item", 0, 0);
        head->SetSubsequentInstructionItem(move);
        repeat = Place("repeat_times_instruction_item", 0, 0);
        move->SetSubsequentInstructionItem(repeat);
        auto* iff = Place("if_instruction_item", 0, 0);
        repeat->SetLoopInstructionItem(iff);
        auto* distance = Place("obstacles_distance_item", 0, 0);
        iff->SetIfConditionInstructionItem(distance);
        Place("addition_instruction_item", 400, 320);
        Frames(2);
    }
    InstructionItemBase* move = nullptr;
    InstructionItemBase* repeat = nullptr;
};

TEST_F(BlockPicturesTest, SixBlocksIdleAndRunningAtZoomOne) {
    BuildProgram(1);
    renderer->Render();
    EXPECT_EQ(bbtest::CompareWithReference(*renderer, "editor_blocks_zoom1_idle"), "");
    repeat->AssembleInstructionRecursively();
    repeat->Instruction()->Execute();
    Frames(25);  // half a blink: the frame at full strength
    ASSERT_TRUE(repeat->runningStateIndicator()->isRunning());
    renderer->Render();
    EXPECT_EQ(bbtest::CompareWithReference(*renderer, "editor_blocks_zoom1_running"), "");
}

class BlockPicturesZoom2Test : public BlockPicturesTest {
protected:
    BlockPicturesZoom2Test() {
        width = 1280;
        height = 800;
    }
};

TEST_F(BlockPicturesZoom2Test, SixBlocksIdleAndRunningAtZoomTwo) {
    BuildProgram(2);
    renderer->Render();
    EXPECT_EQ(bbtest::CompareWithReference(*renderer, "editor_blocks_zoom2_idle"), "");
    repeat->AssembleInstructionRecursively();
    repeat->Instruction()->Execute();
    Frames(25);
    ASSERT_TRUE(repeat->runningStateIndicator()->isRunning());
    renderer->Render();
    EXPECT_EQ(bbtest::CompareWithReference(*renderer, "editor_blocks_zoom2_running"), "");
}

}  // namespace
