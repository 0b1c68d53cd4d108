// The controls of the action, sensor, control and operator blocks, used as a child would: taps on
// option lists and number fields, typing into the show block, value blocks dropped into slots.
#include <gtest/gtest.h>

#include "editor/kinds/DivisionInstructionItem.h"
#include "editor/kinds/GreyItem.h"
#include "editor/kinds/KindsTestSupport.h"
#include "editor/kinds/MultiplicationInstructionItem.h"
#include "editor/kinds/NeckHorizontalItem.h"
#include "editor/kinds/Q012SpeakerItem.h"
#include "editor/kinds/RepeatTimesInstructionItem.h"
#include "editor/kinds/RotateAndDelayItem.h"
#include "editor/kinds/SetEyeLedItem.h"
#include "editor/kinds/SetWheelLedItem.h"
#include "editor/kinds/ShowItem.h"
#include "editor/kinds/WaitTimeInstructionItem.h"
#include "editor/views/AutoDestroyTipsView.h"
#include "platform/engine/input/Input.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Dropdown.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"
#include "program/ActionInstructions.h"
#include "program/ControlInstructions.h"
#include "program/OperatorInstructions.h"
#include "program/SensorInstructions.h"
#include "support/LogCapture.h"
#include "ui/UIManager.h"

namespace {

using editor::blocks::InstructionItemBase;
using editor::blocks::KeypadMode;
using namespace editor::kinds;

// The keypad double, also recording the minus key's state.
struct RecordingKeypad : bbtest::KeypadDouble {
    // Gets one entry per call, so an empty list means that the key was left alone and {false}
    // means that it was switched off once.
    std::vector<bool> minusKey;
    void SetMinusButtonEnable(bool enabled) override { minusKey.push_back(enabled); }
};

// Works the controls of single blocks and checks three things that must agree: the text on the
// control, the field of the block's instruction and the saved value. PlaceKind makes a fresh block
// from its type code, while Open makes one from saved data. Choose and Type then act through real
// taps, with the recording keypad standing in for the number pad, and Ins and Saved read the
// outcome. SetUp has to give the workspace its keypad and create the view manager before a block
// is used.
class BlockControlsTest : public bbtest::KindsTest {
protected:
    // Set in the constructor because the test framework runs it before SetUp, where the base class
    // can make use of the size.
    BlockControlsTest() {
        width = 1280;
        height = 800;
    }
    void SetUp() override {
        KindsTest::SetUp();
        // The tips open through the view manager.
        auto* root = engine::RectTransform::Create("UIRoot");
        views = root->gameObject()->AddComponent<ui::UIManager>();
        // The base SetUp has to come first, since `workspace` is used here. The pad is a member of
        // the fixture and is lent by address.
        workspace->keypad = &pad;
    }
    // The code is turned into a layout name through the palette's own table. The cast gives null
    // if that layout holds another class, so the tests check the result before using it.
    template <typename T>
    T* PlaceKind(int32_t code, float x = 120, float y = 60) {
        return dynamic_cast<T*>(Place(editor::palette::InstructionTypeItemStorage::LayoutOf(code), x, y));
    }
    static engine::Vector2 Centre(engine::Component* c) {
        engine::Vector3 w[4];
        c->GetComponent<engine::RectTransform>()->GetWorldCorners(w);
        // The middle of two opposite corners, bottom-left and top-right.
        return {(w[0].x + w[2].x) / 2, (w[0].y + w[2].y) / 2};
    }
    // Where a value block grabbed 12, 20 units from its top-left goes to fill `slot` of `block`.
    static engine::Vector2 IntoSlot(InstructionItemBase* block, InstructionItemBase::Link slot) {
        engine::Vector3 w[4];
        block->Anchor(slot)->GetWorldCorners(w);
        // Corner 1 is the slot's top-left. Less the grab offset of 12 and 20, the block's own
        // top-left lands 4 units right of it and level with it.
        return {w[1].x + 16, w[1].y - 20};
    }
    void Tap(engine::Component* c) {
        Press(Centre(c));
        Release();
    }
    // Opens the list with a tap and taps its option `index`.
    void Choose(engine::Dropdown* d, int index) {
        Tap(d);
        // A failed ASSERT in a helper leaves the helper and not the test, so the caller carries on
        // with the old choice.
        ASSERT_TRUE(d->IsExpanded());
        // Read after the list has opened, because these are the option rows on show.
        auto items = d->items();
        ASSERT_LT(static_cast<size_t>(index), items.size());
        Tap(items[static_cast<size_t>(index)]);
        EXPECT_FALSE(d->IsExpanded());
    }
    // Taps a number field and finishes the keypad entry with `text`.
    void Type(engine::Button* field, const std::string& text) {
        const size_t before = pad.openings.size();
        Tap(field);
        // Without this check, a tap that opened nothing would go on to call the onComplete left by
        // an earlier field and change the wrong value.
        ASSERT_EQ(pad.openings.size(), before + 1) << "the keypad did not open";
        // The text goes straight to the callback, past any limit of a real keypad, so refusing a
        // bad number is up to the block.
        pad.onComplete(text);
    }
    static std::string Saved(InstructionItemBase* b, const std::string& key) {
        return b->GetSerializableInstructionItem()->GetData(key).value_or("<none>");
    }
    template <typename I>
    static I* Ins(InstructionItemBase* b) {
        // An unchecked cast: the type named by the caller must be the one that the block really
        // makes.
        return static_cast<I*>(b->Instruction().get());
    }
    ui::UIManager* views = nullptr;
    RecordingKeypad pad;
};

TEST_F(BlockControlsTest, ASavedDelayOfZeroIsRefusedAndTheTimeStaysZero) {
    // Begins before the block is opened, so that messages from reading the saved data are captured
    // as well.
    bbtest::LogCapture log;
    auto* b = dynamic_cast<RotateAndDelayItem*>(Open(*Item(1003, {{"MoveDirectionIndex", "1"}, {"MoveSpeed", "30"}, {"DelayTime", "0"}})));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(Ins<program::RotateAndDelayInstruction>(b)->time, 0);
    EXPECT_EQ(b->timeText->text(), "0");
    // Refusing the delay does not drop the other saved values.
    EXPECT_EQ(b->speedText->text(), "30");
    Type(b->timeButton, "3601");
    EXPECT_TRUE(log.Contains("----- Invalid Time -----"));
    // A refused entry leaves both the field and the instruction as they were; 12 is then accepted
    // on the same field.
    EXPECT_EQ(b->timeText->text(), "0");
    Type(b->timeButton, "12");
    EXPECT_EQ(Ins<program::RotateAndDelayInstruction>(b)->time, 12);
}

TEST_F(BlockControlsTest, TheHorizontalNeckStartsAtAngleZeroAndItsFirstOptionIsMinus130) {
    bbtest::LogCapture log;
    auto* neck = PlaceKind<NeckHorizontalItem>(1006);
    ASSERT_NE(neck, nullptr);
    // The value is a position in the list and not an angle: position 4 is labelled 0, position 0
    // is labelled -130.
    EXPECT_EQ(neck->angleDropDown->value(), 4);
    EXPECT_EQ(neck->angleDropDown->captionText->text(), "0");
    Choose(neck->angleDropDown, 0);
    EXPECT_EQ(neck->angleDropDown->captionText->text(), "-130");
    EXPECT_EQ(Ins<program::NeckHorizontalInstruction>(neck)->angle, -130);
    EXPECT_TRUE(log.Contains("[Angle Select ]-130"));
    // The position is what is saved, so "0" stands for -130 degrees here and not for angle 0.
    EXPECT_EQ(Saved(neck, "NeckHorizontalAngleIndex"), "0");
}

TEST_F(BlockControlsTest, TheSpeakerSoundListFollowsTheTypeAndNamesTheFile) {
    bbtest::LogCapture log;
    auto* sp = PlaceKind<Q012SpeakerItem>(2001);
    ASSERT_NE(sp, nullptr);
    // The file name depends on both lists: the type gives the stem and the sound's position gives
    // the number at the end, so sound 2 of type 3 is dongwu_p2.
    EXPECT_EQ(Ins<program::Q012SpeakerInstruction>(sp)->fileName, "dazhaohu_en0");
    EXPECT_EQ(sp->soundDropDown->options.size(), 5u);
    Choose(sp->typeDropDown, 3);
    ASSERT_EQ(sp->soundDropDown->options.size(), 9u);  // the animals
    EXPECT_EQ(sp->soundDropDown->value(), 0);
    Choose(sp->soundDropDown, 2);
    EXPECT_EQ(sp->soundDropDown->captionText->text(), "Cow");
    EXPECT_EQ(Ins<program::Q012SpeakerInstruction>(sp)->fileName, "dongwu_p2");
    EXPECT_TRUE(log.Contains("audioName:dongwu_p2"));
    EXPECT_EQ(Saved(sp, "TypeIndex"), "3");
    EXPECT_EQ(Saved(sp, "SoundIndex"), "2");
    Choose(sp->typeDropDown, 1);
    EXPECT_EQ(sp->soundDropDown->options.size(), 12u);
    // Sound 2 was chosen under the previous type; a new type starts again from its first sound,
    // and the file name follows.
    EXPECT_EQ(sp->soundDropDown->value(), 0);
    EXPECT_EQ(sp->soundDropDown->captionText->text(), "Happy");
    EXPECT_EQ(Ins<program::Q012SpeakerInstruction>(sp)->fileName, "biaoqing_en0");
    // Opened again, the animal sound comes back with its own list.
    auto* again = dynamic_cast<Q012SpeakerItem*>(Open(*Item(2001, {{"TypeIndex", "3"}, {"SoundIndex", "2"}}, 300, -200)));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->soundDropDown->options.size(), 9u);
    EXPECT_EQ(again->soundDropDown->captionText->text(), "Cow");
    EXPECT_EQ(Ins<program::Q012SpeakerInstruction>(again)->fileName, "dongwu_p2");
}

TEST_F(BlockControlsTest, EyeLightsOfferFiveColoursAndWheelLightsFour) {
    auto* eye = PlaceKind<SetEyeLedItem>(2006);
    auto* wheel = PlaceKind<SetWheelLedItem>(2009, 120, 160);
    ASSERT_NE(eye, nullptr);
    ASSERT_NE(wheel, nullptr);
    EXPECT_EQ(eye->colorDropDown->options.size(), 5u);
    EXPECT_EQ(wheel->colorDropDown->options.size(), 4u);
    EXPECT_EQ(wheel->typeDropDown->options.size(), 4u);
    // Colour 0 of the wheels is labelled as colour 1 of the eyes.
    EXPECT_EQ(wheel->colorDropDown->options[0], eye->colorDropDown->options[1]);
    // Position 4 is the last of the five, one that the wheel list with its four colours does not
    // have.
    Choose(eye->colorDropDown, 4);
    EXPECT_EQ(Ins<program::SetEyeLEDInstruction>(eye)->led_color, 4);
    EXPECT_EQ(Saved(eye, "ColorIndex"), "4");
}

TEST_F(BlockControlsTest, TwoAndAHalfTimesSavesAndOpensAsTwoAndAHalf) {
    auto* mul = PlaceKind<MultiplicationInstructionItem>(5003);
    ASSERT_NE(mul, nullptr);
    Type(mul->multiplicandButton, "2.5");
    EXPECT_EQ(pad.openings.back().mode, KeypadMode::Float);
    EXPECT_EQ(mul->multiplicandText->text(), "2.5");
    EXPECT_FLOAT_EQ(Ins<program::MultiplicationInstruction>(mul)->multiplicand, 2.5f);
    EXPECT_EQ(mul->multiplierText->text(), "");  // the other operand is untouched
    auto saved = mul->GetSerializableInstructionItem();
    // Saved as the text that was typed, so opening it gives back the same text and the same
    // number.
    EXPECT_EQ(saved->GetData("Operand1"), "2.5");
    auto* again = dynamic_cast<MultiplicationInstructionItem*>(Open(*saved));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->multiplicandText->text(), "2.5");
    EXPECT_FLOAT_EQ(Ins<program::MultiplicationInstruction>(again)->multiplicand, 2.5f);
}

TEST_F(BlockControlsTest, ADivisorOfZeroIsRefusedWithATipAndFourIsTaken) {
    auto* div = PlaceKind<DivisionInstructionItem>(5004);
    ASSERT_NE(div, nullptr);
    // A valid divisor first, so that there is an earlier value for the refused zero to leave
    // standing.
    Type(div->divisorButton, "2");
    Type(div->divisorButton, "0");
    // The field is emptied while the instruction stays at 2, so the two differ until the next
    // accepted entry.
    EXPECT_EQ(div->divisorText->text(), "");
    EXPECT_FLOAT_EQ(Ins<program::DivisionInstruction>(div)->divisor, 2);  // keeps the one before
    // Found through the view manager made in SetUp, under the path by which the view was opened.
    auto* tip = views->GetView<editor::views::AutoDestroyTipsView>(editor::views::AutoDestroyTipsView::PATH);
    ASSERT_NE(tip, nullptr) << "no tip shown";
    EXPECT_EQ(tip->tipsText->text(), "You can't divide by 0!");
    Type(div->divisorButton, "4");
    EXPECT_EQ(div->divisorText->text(), "4");
    EXPECT_FLOAT_EQ(Ins<program::DivisionInstruction>(div)->divisor, 4);
}

TEST_F(BlockControlsTest, AValueBlockInAnOperandSlotEmptiesItsField) {
    auto* mul = PlaceKind<MultiplicationInstructionItem>(5003);
    ASSERT_NE(mul, nullptr);
    // Both operands get a number, so the test can tell clearing the covered one from clearing
    // both.
    Type(mul->multiplicandButton, "7");
    Type(mul->multiplierButton, "3");
    auto* sensor = Place("system_time_item", 200, 250);
    DragTo(ScreenOf(sensor, 12, 20), IntoSlot(mul, InstructionItemBase::Link::Operand1));
    ASSERT_EQ(mul->operand1InstructionItem(), sensor);
    EXPECT_EQ(mul->multiplicandText->text(), "");
    // The typed 7 must not stay behind the block: text, instruction and saved value are all
    // cleared for this operand, while the 3 in the other one remains.
    EXPECT_FLOAT_EQ(Ins<program::MultiplicationInstruction>(mul)->multiplicand, 0);
    EXPECT_EQ(mul->multiplierText->text(), "3");
    EXPECT_FALSE(mul->multiplicandButton->gameObject()->activeSelf());  // covered by the block
    EXPECT_EQ(mul->GetSerializableInstructionItem()->GetData("Operand1"), "");
}

TEST_F(BlockControlsTest, AWaitOfAQuarterSecondOpensAsAQuarterSecond) {
    auto* wait = dynamic_cast<WaitTimeInstructionItem*>(Open(*Item(4003, {{"WaitTime", "0.25"}})));
    ASSERT_NE(wait, nullptr);
    EXPECT_EQ(wait->timeText->text(), "0.25");
    EXPECT_FLOAT_EQ(Ins<program::WaitTimeInstruction>(wait)->waitTime, 0.25f);
    Type(wait->timeButton, "1.5");
    EXPECT_EQ(pad.openings.back().mode, KeypadMode::Float);
    // The wait block asks for decimals but hands the keypad no limits.
    EXPECT_FALSE(pad.openings.back().range.has_value());
    EXPECT_EQ(pad.minusKey, std::vector<bool>{false});  // no negative wait
    EXPECT_EQ(Saved(wait, "WaitTime"), "1.5");
}

TEST_F(BlockControlsTest, ARepeatCountOfZeroIsAccepted) {
    auto* rep = PlaceKind<RepeatTimesInstructionItem>(4006);
    ASSERT_NE(rep, nullptr);
    // The count shown on a new block before anything is entered.
    EXPECT_EQ(rep->timesText->text(), "10");
    Type(rep->timesButton, "0");
    EXPECT_EQ(rep->timesText->text(), "0");
    EXPECT_EQ(Ins<program::RepeatTimesInstruction>(rep)->times, 0);
    // Unlike the wait block, this one never sets the minus key, so the block itself has to turn
    // down the -1 entered below.
    EXPECT_TRUE(pad.minusKey.empty());
    Type(rep->timesButton, "-1");
    EXPECT_EQ(rep->timesText->text(), "0");
}

TEST_F(BlockControlsTest, TheShowTextHoldsAtMostNineteenBytes) {
    bbtest::LogCapture log;
    auto* show = PlaceKind<ShowItem>(3018);
    ASSERT_NE(show, nullptr);
    engine::InputField* input = show->displayCharacterInputField;
    Tap(input);
    ASSERT_TRUE(input->isFocused());
    // One byte over the limit, so the last letter is dropped both from the field and from the
    // instruction.
    engine::Input::InjectText(std::string(20, 'a'));
    Frames(1);
    EXPECT_EQ(input->text(), std::string(19, 'a'));
    EXPECT_EQ(Ins<program::ShowInstruction>(show)->context, std::string(19, 'a'));
    EXPECT_TRUE(log.Contains("[OnValidateDisplayCharacter]"));
    EXPECT_TRUE(log.Contains("[Display character:" + std::string(19, 'a') + "]"));
    // Emptied first, so the next text is measured against the full 19 bytes.
    input->SelectAll();
    engine::Input::InjectKey(engine::KeyCode::Backspace);
    Frames(1);
    EXPECT_EQ(input->text(), "");
    engine::Input::InjectText("中中中中中中中");  // three bytes each
    Frames(1);
    // Six characters take 18 bytes and a seventh would need 21, so the cut falls between
    // characters and one byte is left unused.
    EXPECT_EQ(input->text(), "中中中中中中");
    // Return ends the edit, which is reported separately from the checks made while typing.
    engine::Input::InjectKey(engine::KeyCode::Return);
    Frames(1);
    EXPECT_TRUE(log.Contains("EndEdit"));
    EXPECT_EQ(Saved(show, "Character"), "中中中中中中");
    // A value block in the slot takes the text's place.
    auto* sensor = Place("system_time_item", 200, 250);
    DragTo(ScreenOf(sensor, 12, 20), IntoSlot(show, InstructionItemBase::Link::Operand1));
    ASSERT_EQ(show->operand1InstructionItem(), sensor);
    // As with the operators, the typed text is cleared from the instruction and from the saved
    // data, so the dropped block is the one source of what is shown.
    EXPECT_EQ(Ins<program::ShowInstruction>(show)->context, "");
    EXPECT_EQ(Saved(show, "Character"), "");
}

TEST_F(BlockControlsTest, TheGreyOptionLabelledThreeSavesTwo) {
    auto* grey = PlaceKind<GreyItem>(3006);
    ASSERT_NE(grey, nullptr);
    ASSERT_EQ(grey->directionDropDown->options.size(), 5u);
    // Labels count from 1 and positions from 0, so position 2 reads "3"; the instruction and the
    // saved data both keep the 2.
    Choose(grey->directionDropDown, 2);
    EXPECT_EQ(grey->directionDropDown->captionText->text(), "3");
    EXPECT_EQ(Ins<program::GreyInstruction>(grey)->index, 2);
    EXPECT_EQ(Saved(grey, "DirectionIndex"), "2");
}

}  // namespace
