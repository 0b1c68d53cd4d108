// The block base on real layouts: saving (lone block, sequences), tree assembly after an edit,
// defaults against saved data, taps, the running indicator and slots that size to their content.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "editor/blocks/InstructionRunningStateIndicator.h"
#include "editor/blocks/MainProgramInstructionItem.h"
#include "editor/drag/InstructionItemDrag.h"
#include "editor/kinds/AdditionInstructionItem.h"
#include "editor/kinds/MoveItem.h"
#include "editor/support/EditorTest.h"
#include "platform/engine/prefab/Prefab.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"
#include "program/ActionInstructions.h"
#include "program/ScratchProgrammingProxy.h"

namespace {

using editor::blocks::InstructionItemBase;
using Link = program::Instruction::Link;
using nlohmann::json;

// The JSON fields that hold attached blocks, one for each slot; a slot with nothing in it is saved
// as an empty string.
const char* kSlotStrings[] = {"ifConditionInstructionString", "ifTrueInstructionString", "ifFalseInstructionString",
                              "loopInstructionString",        "operand1InstructionString", "operand2InstructionString",
                              "subsequentInstructionString"};

class InstructionItemBaseTest : public bbtest::EditorTest {};

TEST_F(InstructionItemBaseTest, ALoneBlockSavesItsKindPositionParametersAndSevenEmptySlots) {
    auto* move = Place("move_item", 200, 100);
    json j = json::parse(move->GetJsonString());
    EXPECT_EQ(j["instructionItemType"], 1001);
    const engine::Vector2 p = move->rectTransform()->anchoredPosition();
    EXPECT_FLOAT_EQ(j["x"].get<float>(), p.x);
    EXPECT_FLOAT_EQ(j["y"].get<float>(), p.y);
    // Place counts y downwards while the anchored position counts it upwards, so 100 is saved as
    // -100.
    EXPECT_FLOAT_EQ(p.x, 200);  // the pivot is the block's top-left corner
    EXPECT_FLOAT_EQ(p.y, -100);
    for (const char* slot : kSlotStrings) EXPECT_EQ(j[slot], "") << slot;
    const auto& data = j["serializableInstructionItemData"];
    // Keys and values are parallel lists matched by index, and numbers are saved as text: speed 50
    // is the string "50" in second place.
    EXPECT_EQ(data["keys"], json({"MoveDirectionIndex", "MoveSpeed"}));
    EXPECT_EQ(data["values"], json({"0", "50"}));
}

// Each follower is a whole JSON document stored as a string, so every level of the chain needs a
// parse of its own: move (1001) holds repeat (4006), which holds if (4001).
TEST_F(InstructionItemBaseTest, ASequenceSavesEachFollowerAsTextInsideItsPredecessor) {
    auto* a = Place("move_item", 100, 50);
    auto* b = Place("repeat_times_instruction_item", 0, 0);
    auto* c = Place("if_instruction_item", 0, 0);
    a->SetSubsequentInstructionItem(b);
    b->SetSubsequentInstructionItem(c);
    Frames(1);
    json ja = json::parse(a->GetJsonString());
    ASSERT_TRUE(ja["subsequentInstructionString"].is_string());
    json jb = json::parse(ja["subsequentInstructionString"].get<std::string>());
    EXPECT_EQ(jb["instructionItemType"], 4006);
    json jc = json::parse(jb["subsequentInstructionString"].get<std::string>());
    EXPECT_EQ(jc["instructionItemType"], 4001);
    EXPECT_EQ(jc["subsequentInstructionString"], "");
    // Read back through the project reader: the same three kinds along the chain.
    auto read = program::ProjectJson::Read(R"({"serializableInstructionItemList":[)" + ja.dump() + "]}");
    ASSERT_TRUE(read.project) << read.error;
    // Only the head of the chain is an entry in the list. Two steps along the Subsequent link lead
    // from the move block over the repeat block to the if block.
    auto item = read.project->Get(0);
    EXPECT_EQ(item->Slot(Link::Subsequent)->Slot(Link::Subsequent)->instructionItemType, 4001);
}

TEST_F(InstructionItemBaseTest, AssemblyClearsTheLinkThatABlockDraggedAwayLeftBehind) {
    auto* a = Place("move_item", 100, 50);
    auto* b = Place("move_item", 0, 0);
    a->SetSubsequentInstructionItem(b);
    Frames(1);
    // The first assembly makes the link that must later vanish. Without it the null check at the
    // end would pass even if assembly never cleared anything.
    a->AssembleInstructionRecursively();
    ASSERT_EQ(a->Instruction()->subsequentInstruction, b->Instruction());
    DragTo(ScreenOf(b), ScreenOf(b) + engine::Vector2{60, -150});
    // Confirms that the drag really detached the block and made it a direct child of the workspace
    // root, so the second assembly works on a changed tree.
    ASSERT_EQ(b->gameObject()->parent(), blockRoot->gameObject());
    a->AssembleInstructionRecursively();
    EXPECT_EQ(a->Instruction()->subsequentInstruction, nullptr);
}

TEST_F(InstructionItemBaseTest, SavedValuesSurviveStartWhileAFreshBlockTakesTheKindsDefaults) {
    program::SerializableInstructionItemData data;
    data.AddData("MoveDirectionIndex", "1");
    data.AddData("MoveSpeed", "30");
    // Instantiated by hand because the saved data has to be in place before the block's first
    // update, which is when a fresh block takes its defaults.
    auto prefab = engine::Prefab::Load("ui/scratch/blocks/move_item");
    ASSERT_TRUE(prefab);
    engine::GameObject* go = prefab->Instantiate(blockRoot->gameObject());
    auto* saved = go->GetComponent<editor::kinds::MoveItem>();
    saved->SetSerializableInstructionItemData(data);  // between creation and the first update
    go->GetComponent<editor::drag::InstructionItemDrag>()->instructionItemType = editor::blocks::InstructionItemInitType::Instance;
    auto* fresh = PlaceAs<editor::kinds::MoveItem>("move_item", 100, 200);
    Frames(1);
    // The cast is unchecked and relies on a move block's instruction being a MovementInstuction.
    // The saved block must keep 30 and direction 1, while the fresh one gets 50.
    auto* savedMove = static_cast<program::MovementInstuction*>(saved->Instruction().get());
    EXPECT_EQ(savedMove->speed, 30);
    EXPECT_EQ(savedMove->direction, 1);
    EXPECT_EQ(saved->speedText->text(), "30");
    EXPECT_FALSE(saved->shouldLoadDefaultData);
    EXPECT_EQ(static_cast<program::MovementInstuction*>(fresh->Instruction().get())->speed, 50);
    EXPECT_EQ(fresh->speedText->text(), "50");
}

// The repeat block has one block in its loop and one after it, so the call has to follow two
// different links to clear all three flags.
TEST_F(InstructionItemBaseTest, DoNotLoadDefaultsReachesEveryAttachedBlock) {
    auto* a = Place("repeat_times_instruction_item", 100, 50);
    auto* inner = Place("move_item", 0, 0);
    auto* next = Place("move_item", 0, 0);
    a->SetLoopInstructionItem(inner);
    a->SetSubsequentInstructionItem(next);
    a->SetDoNotLoadDefaultDataRecursively();
    EXPECT_FALSE(a->shouldLoadDefaultData);
    EXPECT_FALSE(inner->shouldLoadDefaultData);
    EXPECT_FALSE(next->shouldLoadDefaultData);
}

// A value block made to give 2 + 3.
editor::kinds::AdditionInstructionItem* TwoPlusThree(bbtest::EditorTest& t, editor::kinds::AdditionInstructionItem* add) {
    // Operands are entered as text, index 0 for the first and 1 for the second, through the
    // handler for completed number input.
    add->OnNumberInputCompleteHandler(0, "2");
    add->OnNumberInputCompleteHandler(1, "3");
    return add;
}

TEST_F(InstructionItemBaseTest, TappingAValueBlockOnItsOwnShowsItsResultAndInASlotOnlyRunsIt) {
    auto* add = TwoPlusThree(*this, PlaceAs<editor::kinds::AdditionInstructionItem>("addition_instruction_item", 150, 60));
    Press(ScreenOf(add, 136, 24));
    Release();
    ASSERT_EQ(workspace->sensorResults, std::vector<float>{5});
    Press(ScreenOf(add, 136, 24));
    Release();
    EXPECT_EQ(workspace->sensorResults.size(), 2u);  // one bubble per tap, not one per earlier tap

    // The same kind of block now sits in a condition slot. Its completion is counted through the
    // delegate, which shows that the tap ran it, while the result list stays at the two entries
    // from the earlier taps.
    auto* iff = Place("if_instruction_item", 150, 200);
    auto* inSlot = TwoPlusThree(*this, PlaceAs<editor::kinds::AdditionInstructionItem>("addition_instruction_item", 0, 0));
    iff->SetIfConditionInstructionItem(inSlot);
    Frames(1);
    int completions = 0;
    inSlot->Instruction()->onExecuteCompleteDelegate.Add([&](float) { ++completions; });
    Press(ScreenOf(inSlot, 136, 24));
    Release();
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(workspace->sensorResults.size(), 2u);
}

TEST_F(InstructionItemBaseTest, TapsDoNothingWhileLockedWithoutARobotOrOnATemplate) {
    auto* move = Place("move_item", 150, 60);
    auto* tmpl = Template("move_item", 10, 10);
    int starts = 0;
    move->Instruction()->onExecuteStartDelegate.Add([&] { ++starts; });
    tmpl->Instruction()->onExecuteStartDelegate.Add([&] { ++starts; });
    // Each obstacle is lifted before the next one is set, so every tap is held back by one cause
    // alone: first the lock, then the missing connection, then being a template.
    proxy->SetIsLocked(true);
    Press(ScreenOf(move, 20, 20));
    Release();
    proxy->SetIsLocked(false);
    recv->SetIsConnected(false);
    Press(ScreenOf(move, 20, 20));
    Release();
    recv->SetIsConnected(true);
    Press(ScreenOf(tmpl, 20, 20));
    Release();
    EXPECT_EQ(starts, 0);
    // The control: the same tap with nothing in its way starts the block once, so the zero above
    // is not due to taps that miss.
    Press(ScreenOf(move, 20, 20));
    Release();
    EXPECT_EQ(starts, 1);
}

TEST_F(InstructionItemBaseTest, TheRunningIndicatorBlinksFromStartToCompletion) {
    auto* move = Place("move_item", 150, 60);
    auto* indicator = move->runningStateIndicator();
    ASSERT_NE(indicator, nullptr);
    auto* image = indicator->image();
    EXPECT_FALSE(indicator->isRunning());
    EXPECT_FALSE(image->enabledDraw);
    // The indicator must be on as soon as Execute returns, since no frame runs before the checks.
    move->Instruction()->Execute();
    EXPECT_TRUE(indicator->isRunning());
    EXPECT_TRUE(image->enabledDraw);
    std::vector<float> alphas;
    for (int i = 0; i < 8; ++i) {  // 0.16 s of the 0.2 s run
        Frames(1);
        alphas.push_back(image->color().a);
    }
    EXPECT_TRUE(indicator->isRunning());
    // Compares each frame with the one before it, so the eight samples must rise strictly; a
    // constant alpha would fail.
    for (size_t i = 1; i < alphas.size(); ++i) EXPECT_GT(alphas[i], alphas[i - 1]);  // rising towards 1
    EXPECT_LT(alphas.front(), 0.5f);
    // Eight frames and three more make 0.22 s at 0.02 s each, just past the end of the 0.2 s run.
    Frames(3);
    EXPECT_FALSE(indicator->isRunning());
    EXPECT_FALSE(image->enabledDraw);
    // Completion hides the frame and also puts its alpha back to full, so it is not left at a
    // value from the middle of a blink.
    EXPECT_FLOAT_EQ(image->color().a, 1);
    const float after = image->color().a;
    Frames(10);
    EXPECT_FLOAT_EQ(image->color().a, after);  // the blink was cancelled
}

TEST_F(InstructionItemBaseTest, AMouthGrowsWithWhatHangsInItAndShrinksWhenItLeaves) {
    auto* repeat = Place("repeat_times_instruction_item", 100, 40);
    // Sizes are read straight after each change with no frame in between, so these checks also
    // require the layout to be updated at once. The empty height is the baseline for the final
    // check.
    const float empty = repeat->rectTransform()->size().y;
    auto* a = Place("move_item", 0, 0);
    repeat->SetLoopInstructionItem(a);
    const float one = repeat->rectTransform()->size().y;
    const float moveH = a->rectTransform()->size().y;
    EXPECT_GT(one, empty);
    auto* b = Place("move_item", 0, 0);
    a->SetSubsequentInstructionItem(b);  // a grandchild of the mouth: the size change travels up
    // Expects growth by exactly one move block's height, within half a unit, although the new
    // block is attached to the first move block and not to the repeat block itself.
    EXPECT_NEAR(repeat->rectTransform()->size().y, one + moveH, 0.5f);
    // The running frame follows the block's new size.
    auto* frame = repeat->runningStateIndicator()->GetComponent<engine::RectTransform>();
    // The frame is 8 units taller than the block in total, so a block 100 high needs a frame 108
    // high.
    EXPECT_NEAR(frame->size().y, repeat->rectTransform()->size().y + 8, 0.5f);
    // Only the first move block is moved, but the second is its child and leaves with it, so the
    // height drops by both blocks back to the empty size.
    a->gameObject()->SetParent(blockRoot->gameObject());
    EXPECT_NEAR(repeat->rectTransform()->size().y, empty, 0.5f);
}

}  // namespace
