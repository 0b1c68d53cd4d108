// The control blocks' own pieces: the if-else's "else" between its two mouths, and the empty
// condition slots' buttons, which never take a tap so the block stays a block under the finger.
#include <gtest/gtest.h>

#include <functional>

#include "editor/kinds/IfElseInstructionItem.h"
#include "editor/kinds/IfInstructionItem.h"
#include "editor/kinds/KindsTestSupport.h"
#include "editor/kinds/RepeatUntilInstructionItem.h"
#include "editor/kinds/WaitUntilInstructionItem.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"
#include "ui/LocalizationController.h"

namespace {

using editor::blocks::InstructionItemBase;
using Link = InstructionItemBase::Link;
using engine::Rect;
using engine::Vector2;

class ControlBlockSlotsTest : public bbtest::KindsTest {
protected:
    static Rect WorldRect(engine::Component* c) { return c->GetComponent<engine::RectTransform>()->worldRect(); }
    static Vector2 TopLeft(engine::Component* c) {
        const Rect r = WorldRect(c);
        return {r.x, r.y + r.height};
    }
    // Grabs `b` 20 units into its top-left and drops it with its top-left on `to`.
    void DropAt(InstructionItemBase* b, Vector2 to) {
        const Vector2 grab = ScreenOf(b, 20, 20);
        Press(grab);
        MoveTo(grab + Vector2{0, 14}, 1);  // past the drag threshold: the block follows from here
        MoveTo(to + Vector2{4, -3} + (pointer() - ScreenOf(b, 0, 0)));
        Frames(2);
        Release();
    }
    engine::Text* ElseLabel(InstructionItemBase* b) {
        engine::GameObject* g = b->gameObject()->Find("instruction/ElseLabel");
        return g ? g->GetComponent<engine::Text>() : nullptr;
    }
    // The else label sits in the arm between the mouths, inside the block, and its text fits.
    void ExpectBetweenMouths(InstructionItemBase* b) {
        engine::Text* label = ElseLabel(b);
        ASSERT_NE(label, nullptr);
        const Rect l = WorldRect(label), block = WorldRect(b);
        const Rect first = WorldRect(b->Anchor(Link::IfTrue)), second = WorldRect(b->Anchor(Link::IfFalse));
        const float firstBottom = first.y + first.height - std::max(32.f, first.height);
        EXPECT_LE(l.y + l.height, firstBottom + 0.5f) << "below the first mouth";
        EXPECT_GE(l.y, second.y + second.height - 0.5f) << "above the second mouth";
        EXPECT_GE(l.x, block.x);
        EXPECT_LE(l.x + l.width, block.x + block.width);
        EXPECT_GE(l.width + 0.5f, label->preferredWidth()) << "the text fits its box";
    }
};

TEST_F(ControlBlockSlotsTest, ElseSitsBetweenTheMouthsAsTheFirstMouthGrows) {
    auto* ifElse = Place("if_else_instruction_item", 120, 40);
    ASSERT_NE(dynamic_cast<editor::kinds::IfElseInstructionItem*>(ifElse), nullptr);
    ASSERT_NE(ElseLabel(ifElse), nullptr);
    EXPECT_EQ(ElseLabel(ifElse)->text(), "else");
    ExpectBetweenMouths(ifElse);
    const float emptyHeight = WorldRect(ifElse).height;
    // Two blocks into the first mouth: it grows and the label moves down with the second mouth.
    auto* a = Place("move_item", 150, 330);
    DropAt(a, TopLeft(ifElse->Anchor(Link::IfTrue)));
    ASSERT_EQ(ifElse->ifTrueInstructionItem(), a);
    auto* b = Place("move_item", 150, 330);
    const Rect under = WorldRect(a);
    DropAt(b, {under.x, under.y});
    ASSERT_EQ(a->subsequentInstructionItem(), b);
    EXPECT_GT(WorldRect(ifElse).height, emptyHeight + 60);
    ExpectBetweenMouths(ifElse);
}

TEST_F(ControlBlockSlotsTest, ElseInChinese) {
    ui::LocalizationController::instance()->SetLanguage("ChineseSimplified");
    auto* ifElse = Place("if_else_instruction_item", 120, 40);
    ASSERT_NE(ElseLabel(ifElse), nullptr);
    EXPECT_EQ(ElseLabel(ifElse)->text(), "否则");
    ExpectBetweenMouths(ifElse);
}

struct SlotCase {
    const char* layout;
    std::function<engine::Button*(InstructionItemBase*)> button;
};

TEST_F(ControlBlockSlotsTest, ConditionButtonsTakeNoTapAndTheBlockStaysDraggable) {
    const SlotCase cases[] = {
        {"if_instruction_item", [](auto* b) { return dynamic_cast<editor::kinds::IfInstructionItem*>(b)->ifConditionButton; }},
        {"if_else_instruction_item",
         [](auto* b) { return dynamic_cast<editor::kinds::IfElseInstructionItem*>(b)->ifConditionButton; }},
        {"repeat_until_instruction_item",
         [](auto* b) { return dynamic_cast<editor::kinds::RepeatUntilInstructionItem*>(b)->repeatUntilConditionButton; }},
        {"wait_until_instruction_item",
         [](auto* b) { return dynamic_cast<editor::kinds::WaitUntilInstructionItem*>(b)->waitUntilConditionButton; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        auto* templ = Template(c.layout, 4, 40);
        ASSERT_NE(templ, nullptr);
        ASSERT_NE(c.button(templ), nullptr);
        EXPECT_FALSE(c.button(templ)->IsInteractable());
        auto* placed = Place(c.layout, 120, 40);
        engine::Button* button = c.button(placed);
        ASSERT_NE(button, nullptr);
        EXPECT_FALSE(button->IsInteractable());
        int clicks = 0;
        button->onClick.Add([&clicks] { ++clicks; });
        // A finger on the empty slot picks up the block.
        const Rect slot = WorldRect(button);
        const Vector2 inSlot{slot.x + slot.width / 2, slot.y + slot.height / 2};
        const Vector2 before = PlaceOf(placed);
        Press(inSlot);
        MoveTo(inSlot + Vector2{40, -60});
        Frames(2);
        Release();
        EXPECT_GT(PlaceOf(placed).x, before.x + 20);
        EXPECT_GT(PlaceOf(placed).y, before.y + 30);
        // Held there, it opens the copy menu of the block.
        const int menus = workspace->copyMenuCount;
        const Rect moved = WorldRect(button);
        Press({moved.x + moved.width / 2, moved.y + moved.height / 2});
        Frames(50);
        Release();
        EXPECT_EQ(workspace->copyMenuCount, menus + 1);
        EXPECT_EQ(workspace->copyMenuBlock.get(), placed);
        EXPECT_EQ(clicks, 0);
        // A yes/no block still goes into the slot.
        auto* sensor = Place("collider_item", 150, 320);
        DropAt(sensor, TopLeft(placed->Anchor(Link::Condition)));
        EXPECT_EQ(placed->ifConditionInstructionItem(), sensor);
        engine::GameObject::DestroyImmediate(placed->gameObject());
        engine::GameObject::DestroyImmediate(templ->gameObject());
        Frames(1);
    }
}

}  // namespace
