// Placed blocks open the editor's real keypad through NumpadKeypad: a child taps a number field,
// taps keys on the keypad and closes it; the block shows and keeps the typed value.
#include "editor/numpad/NumpadKeypad.h"

#include <gtest/gtest.h>

#include "editor/kinds/AdditionInstructionItem.h"
#include "editor/kinds/KindsTestSupport.h"
#include "editor/kinds/MoveItem.h"
#include "editor/kinds/WaitTimeInstructionItem.h"
#include "editor/numpad/Numpad.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"
#include "program/ActionInstructions.h"
#include "program/ControlInstructions.h"
#include "program/OperatorInstructions.h"

namespace {

using editor::blocks::InstructionItemBase;
using editor::numpad::Numpad;
using editor::numpad::NumpadKeypad;

// Opens the keypad from blocks placed in a workspace and checks what the block shows and what its
// program instruction stores. The set-up makes one Numpad, wraps it in a NumpadKeypad and hands
// the workspace a pointer to that adapter, so a tap on a block's number button reaches the pad.
// Keys spells a string as pointer taps on the pad's own buttons, and the typed text comes back to
// the block while the pad is open and again when it closes. The later tests also cover the minus
// key's state between openings and the removal of either side.
class NumpadKeypadTest : public bbtest::KindsTest {
protected:
    // The constructor runs before SetUp, so the base class's SetUp already finds this size.
    NumpadKeypadTest() {
        width = 1280;
        height = 800;
    }
    void SetUp() override {
        KindsTest::SetUp();
        numpad = Numpad::Create(workspace->gameObject()->parent());
        ASSERT_NE(numpad, nullptr);
        adapter = std::make_unique<NumpadKeypad>(numpad);
        // The fixture keeps ownership; the workspace's pointer is good only while `adapter` lives.
        workspace->keypad = adapter.get();
        Frames(1);
    }
    static engine::Vector2 Centre(engine::Component* c) {
        engine::Rect r = c->GetComponent<engine::RectTransform>()->worldRect();
        return {r.x + r.width / 2, r.y + r.height / 2};
    }
    void Tap(engine::Component* c) {
        // A failed ASSERT leaves only this helper, so the calling test carries on after it.
        ASSERT_NE(c, nullptr);
        Press(Centre(c));
        Release();
    }
    // '0'..'9', '.', '-', 'C' on the keypad; 'D' the done key.
    void Keys(const std::string& keys) {
        for (char k : keys) {
            // The digit is the index: '7' - '0' = 7 picks numButtons[7]. Characters not listed
            // here are skipped silently.
            if (k >= '0' && k <= '9') Tap(numpad->numButtons.at(static_cast<size_t>(k - '0')));
            else if (k == '.') Tap(numpad->pointButton);
            else if (k == '-') Tap(numpad->minusButton);
            else if (k == 'C') Tap(numpad->clearButton);
            else if (k == 'D') Tap(numpad->doneButton);
        }
    }
    // A plain pointer into the scene: it dangles once the pad's game object is destroyed.
    Numpad* numpad = nullptr;
    std::unique_ptr<NumpadKeypad> adapter;
};

TEST_F(NumpadKeypadTest, MoveSpeedOpensWithItsRangeAndKeepsWhatIsTyped) {
    auto* move = dynamic_cast<editor::kinds::MoveItem*>(Place("move_item", 120, 300));
    ASSERT_NE(move, nullptr);
    Tap(move->NumberButton(0));
    ASSERT_TRUE(numpad->IsShown());
    EXPECT_EQ(numpad->numpadType(), editor::numpad::NumpadType::Int);
    EXPECT_TRUE(numpad->inputRangeText->gameObject()->activeInHierarchy());
    EXPECT_EQ(numpad->inputRangeText->text(), "Enter a number from 0 to 60");
    // C turns the text into "0", which the 4 then replaces. Without it the digits would be added
    // to the "50" the block starts with.
    Keys("C45");
    EXPECT_EQ(move->NumberText(0)->text(), "45");  // shown live
    Keys("D");
    EXPECT_FALSE(numpad->IsShown());
    EXPECT_EQ(move->NumberText(0)->text(), "45");
    EXPECT_EQ(static_cast<program::MovementInstuction*>(move->Instruction().get())->speed, 45);
    // Out of range: the keypad lets 75 through, the block refuses it and shows 45 again.
    Tap(move->NumberButton(0));
    Keys("C75D");
    EXPECT_EQ(move->NumberText(0)->text(), "45");
    EXPECT_EQ(static_cast<program::MovementInstuction*>(move->Instruction().get())->speed, 45);
}

TEST_F(NumpadKeypadTest, OperandOpensInDecimalWithTheOperatorLabel) {
    auto* add = dynamic_cast<editor::kinds::AdditionInstructionItem*>(Place("addition_instruction_item", 120, 300));
    ASSERT_NE(add, nullptr);
    Tap(add->operand2Button);
    ASSERT_TRUE(numpad->IsShown());
    EXPECT_EQ(numpad->numpadType(), editor::numpad::NumpadType::Float);
    EXPECT_TRUE(numpad->inputRangeText->gameObject()->activeInHierarchy());
    EXPECT_EQ(numpad->inputRangeText->text(), "Enter any number");
    // Minus flips the sign of the whole text, so it may come last: "0", "2", "2.", "2.5", "-2.5".
    Keys("C2.5-D");
    auto* ins = static_cast<program::AdditionInstruction*>(add->Instruction().get());
    EXPECT_EQ(add->operand2Text->text(), "-2.5");
    EXPECT_FLOAT_EQ(ins->addend, -2.5f);
    // The first operand must stay at 0: the edit belongs to the tapped field alone.
    EXPECT_FLOAT_EQ(ins->augend, 0.f);
}

TEST_F(NumpadKeypadTest, WaitTimeSwitchesMinusOffAndTheNextFieldOnAgain) {
    auto* wait = dynamic_cast<editor::kinds::WaitTimeInstructionItem*>(Place("wait_time_instruction_item", 120, 300));
    auto* move = dynamic_cast<editor::kinds::MoveItem*>(Place("move_item", 120, 500));
    ASSERT_TRUE(wait && move);
    Tap(wait->NumberButton(0));
    ASSERT_TRUE(numpad->IsShown());
    EXPECT_FALSE(numpad->inputRangeText->gameObject()->activeInHierarchy());
    EXPECT_FALSE(numpad->minusButtonEnabled());
    // After C the text is "0", so the point and digits build "0.25".
    Keys("C.25-D");  // the minus key does nothing
    EXPECT_EQ(wait->NumberText(0)->text(), "0.25");
    EXPECT_FLOAT_EQ(static_cast<program::WaitTimeInstruction*>(wait->Instruction().get())->waitTime, 0.25f);
    Tap(move->NumberButton(0));
    EXPECT_TRUE(numpad->minusButtonEnabled());
    Keys("D");
}

TEST_F(NumpadKeypadTest, BlockRemovedWhileOpenAndKeypadGoneAreSafe) {
    auto* move = dynamic_cast<editor::kinds::MoveItem*>(Place("move_item", 120, 300));
    ASSERT_NE(move, nullptr);
    Tap(move->NumberButton(0));
    ASSERT_TRUE(numpad->IsShown());
    // Destroy is followed by a frame, so the block is gone before the next key is tapped.
    engine::GameObject::Destroy(move->gameObject());
    Frames(1);
    Keys("7D");  // completes into nothing
    EXPECT_FALSE(numpad->IsShown());
    // The editor screen went first: a block's tap opens nothing and does not crash.
    auto* other = dynamic_cast<editor::kinds::MoveItem*>(Place("move_item", 120, 500));
    ASSERT_NE(other, nullptr);
    engine::GameObject::DestroyImmediate(numpad->gameObject());
    // The adapter outlives the pad and must report null. From here on the fixture's own `numpad`
    // pointer must not be used.
    EXPECT_EQ(adapter->numpad(), nullptr);
    Tap(other->NumberButton(0));
    // 50 is the block's starting speed, so the tap changed nothing.
    EXPECT_EQ(other->NumberText(0)->text(), "50");
}

}  // namespace
