// A block kind wired to its parameter model: the keypad opens with the field's mode, text and
// range; refused entries put the old value back; templates keep their controls switched off.
#include <gtest/gtest.h>

#include "editor/kinds/MoveItem.h"
#include "editor/kinds/RepeatTimesInstructionItem.h"
#include "editor/support/EditorTest.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Dropdown.h"
#include "platform/engine/ui/Text.h"
#include "program/ActionInstructions.h"
#include "program/ControlInstructions.h"
#include "support/LogCapture.h"

namespace {

using editor::blocks::KeypadMode;

class MoveItemTest : public bbtest::EditorTest {};

TEST_F(MoveItemTest, TheSpeedFieldOpensTheKeypadAndKeepsOnlyEntriesInRange) {
    bbtest::LogCapture log;
    auto* move = PlaceAs<editor::kinds::MoveItem>("move_item", 90, 60);
    auto* speed = static_cast<program::MovementInstuction*>(move->Instruction().get());
    engine::Vector3 c[4];
    move->speedButton->GetComponent<engine::RectTransform>()->GetWorldCorners(c);
    Press({c[0].x + 12, (c[0].y + c[2].y) / 2});  // the field's left end: its right end is under the palette
    Release();
    ASSERT_EQ(keypad.openings.size(), 1u);
    EXPECT_EQ(keypad.openings[0].mode, KeypadMode::Int);
    EXPECT_EQ(keypad.openings[0].text, "50");
    ASSERT_TRUE(keypad.openings[0].range);
    EXPECT_EQ(keypad.openings[0].range->Max(), 60);
    EXPECT_TRUE(log.Contains("ShowPad"));
    keypad.onChanged("7");
    EXPECT_EQ(move->speedText->text(), "7");  // shown while typed
    keypad.onComplete("75");
    EXPECT_EQ(move->speedText->text(), "50");
    EXPECT_EQ(speed->speed, 50);
    keypad.onComplete("60");
    EXPECT_EQ(move->speedText->text(), "60");
    EXPECT_EQ(speed->speed, 60);
    EXPECT_EQ(workspace->sensorResults.size(), 0u);
}

TEST_F(MoveItemTest, ATemplateShowsItsDefaultsWithControlsOffAndAPlacedBlockHasThemOn) {
    auto* tmpl = dynamic_cast<editor::kinds::RepeatTimesInstructionItem*>(Template("repeat_times_instruction_item", 4, 20));
    auto* placed = PlaceAs<editor::kinds::MoveItem>("move_item", 120, 60);
    ASSERT_NE(tmpl, nullptr);
    EXPECT_EQ(tmpl->timesText->text(), "10");
    EXPECT_FALSE(tmpl->timesButton->IsInteractable());
    EXPECT_TRUE(placed->speedButton->IsInteractable());
    EXPECT_TRUE(placed->moveTypeDropDown->IsInteractable());
    placed->moveTypeDropDown->SetValue(1);
    EXPECT_EQ(static_cast<program::MovementInstuction*>(placed->Instruction().get())->direction, 1);
}

}  // namespace
