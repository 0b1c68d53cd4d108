// Dragging and snapping as a child does it: injected pointer input on the hand-driven loop, real
// trigger contacts between the snap areas, the real block layouts.
#include <gtest/gtest.h>

#include "editor/blocks/BlockShape.h"
#include "editor/drag/AdsorbCollider.h"
#include "editor/drag/InstructionItemDrag.h"
#include "editor/kinds/AdditionInstructionItem.h"
#include "editor/support/EditorTest.h"
#include "platform/engine/physics/Physics2D.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/RectTransform.h"

namespace {

using editor::blocks::InstructionItemBase;
using editor::drag::AdsorbCollider;
using editor::drag::AdsorbColliderType;
using engine::Vector2;

// Carries blocks about with an injected pointer and checks where they end up: linked to another
// block, free on the root, or destroyed. Carry is the usual path: press, pass the drag threshold,
// measure the grip, move so that the block's top-left meets a target, wait for contacts, release.
// The targets come from Area, BottomLeft and TopLeftOf, which read world corners at the moment of
// the call, so they have to be taken after the layout has settled. Without the release, a test can
// look at highlights and at touchedAdsorbCollider while the finger is still down.
class SnapAndDragTest : public bbtest::EditorTest {
protected:
    // Where a block's top-left corner must go to meet a point: its bottom-left, an area.
    Vector2 BottomLeft(InstructionItemBase* b) {
        // GetWorldCorners fills the array from the bottom-left clockwise: 0 is bottom-left, 1
        // top-left, 2 top-right, 3 bottom-right.
        engine::Vector3 c[4];
        b->rectTransform()->GetWorldCorners(c);
        return {c[0].x, c[0].y};
    }
    // The search takes in the whole subtree, so the owner is compared as well as the kind;
    // otherwise an area of a block nested in `b` could be returned. Gives null when `b` has no
    // area of that kind.
    AdsorbCollider* Area(InstructionItemBase* b, AdsorbColliderType kind) {
        for (auto* a : b->gameObject()->GetComponentsInChildren<AdsorbCollider>(true))
            if (a->instructionItemBase == b && a->adsorbColliderType == kind) return a;
        return nullptr;
    }
    Vector2 TopLeftOf(engine::RectTransform* r) {
        engine::Vector3 c[4];
        r->GetWorldCorners(c);
        return {c[1].x, c[1].y};
    }
    // Grabs `d` at (gx, gy) from its top-left and moves it so that its top-left lands on `to`
    // (screen); `release` lets go there.
    void Carry(InstructionItemBase* d, Vector2 to, bool release = true, float gx = 20, float gy = 20) {
        Press(ScreenOf(d, gx, gy));
        StartDrag();
        // The grip is pointer minus top-left, so adding it to the target gives the pointer
        // position that puts the top-left on the target. It is measured after StartDrag, once the
        // block is following.
        MoveTo(to + Grip(d));
        // Contacts between snap areas are found as the loop runs, so the target has to be settled
        // before the release.
        Frames(2);
        if (release) Release();
    }
    // Past the drag threshold (the block follows from here on, by where it was grabbed).
    void StartDrag() { MoveTo(pointer() + Vector2{0, 14}, 1); }
    // Pointer minus the dragged block's top-left.
    Vector2 Grip(InstructionItemBase* d) { return pointer() - ScreenOf(d, 0, 0); }
    static constexpr Vector2 kNudge{4, -3};  // a child never lands exactly
};

TEST_F(SnapAndDragTest, DraggingATemplateLeavesItAndMovesANewPlacedBlockWhileThePaletteCloses) {
    auto* tmpl = Template("move_item", 4, 40);
    ASSERT_TRUE(palette->gameObject()->activeSelf());
    const Vector2 start = PlaceOf(tmpl);
    Press(ScreenOf(tmpl, 20, 20));
    // Forty units sideways is past the drag threshold, so the copy already exists when the root is
    // read below.
    MoveTo(ScreenOf(tmpl, 20, 20) + Vector2{-40, 0}, 1);
    EXPECT_FALSE(palette->gameObject()->activeSelf()) << "the palette closes as soon as the drag begins";
    EXPECT_EQ(workspace->closePanelsCount, 1);
    auto placed = BlocksOnRoot();
    ASSERT_EQ(placed.size(), 1u);
    // Taken from the copy, since the template stays in the palette and is not what the pointer
    // carries.
    const Vector2 grip = Grip(placed[0]);
    MoveTo({200, 250});
    Release();
    placed = BlocksOnRoot();
    ASSERT_EQ(placed.size(), 1u);
    InstructionItemBase* copy = placed[0];
    EXPECT_NE(copy, tmpl);
    EXPECT_EQ(copy->initType(), editor::blocks::InstructionItemInitType::Instance);
    EXPECT_EQ(tmpl->initType(), editor::blocks::InstructionItemInitType::Template);
    EXPECT_EQ(tmpl->gameObject()->parent(), palette->gameObject());
    EXPECT_EQ(PlaceOf(tmpl), start);
    const Vector2 where = PlaceOf(copy);
    EXPECT_NEAR(where.x, 200 - grip.x, 1);  // it followed the finger by where it was grabbed
    // Screen y runs up and PlaceOf counts down from the top of a 400-high screen. With a grip of
    // (20, -20), a pointer at (200, 250) puts the top-left at screen (180, 270), which is place
    // (180, 130).
    EXPECT_NEAR(where.y, 400 - (250 - grip.y), 1);
    Frames(1);
    EXPECT_EQ(copy->Instruction()->ItemType(), program::InstructionItemType::MoveInstructionItem);
    // Two separate instructions, so a change made to the placed block's does not reach the
    // template's.
    EXPECT_NE(copy->Instruction(), tmpl->Instruction());
}

TEST_F(SnapAndDragTest, AnEmptyLoopMouthTakesABlockAndOnceFilledNoLongerLights) {
    auto* repeat = Place("repeat_times_instruction_item", 120, 30);
    auto* first = Place("move_item", 150, 300);
    auto* second = Place("move_item", 150, 330);
    AdsorbCollider* mouth = Area(repeat, AdsorbColliderType::Loop);
    ASSERT_NE(mouth, nullptr);
    ASSERT_FALSE(mouth->image()->enabled()) << "a connector's bar is off until it lights";
    // Held without release: the highlight and the touched area exist during the drag and are gone
    // once the block is let go.
    Carry(first, TopLeftOf(mouth->rectTransform()) + kNudge, false);
    EXPECT_TRUE(mouth->IsHighlighted());
    EXPECT_EQ(first->touchedAdsorbCollider.get(), mouth);
    EXPECT_TRUE(mouth->image()->enabled());
    EXPECT_FLOAT_EQ(mouth->rectTransform()->size().x, first->rectTransform()->size().x) << "a bar as wide as the block";
    Release();
    EXPECT_EQ(repeat->loopInstructionItem(), first);
    EXPECT_FALSE(mouth->IsHighlighted());
    EXPECT_FALSE(mouth->image()->enabled());
    // A second block over the filled mouth: not a target (it may meet first's bottom instead).
    Carry(second, TopLeftOf(mouth->rectTransform()) + kNudge, false);
    EXPECT_FALSE(mouth->IsHighlighted());
    // Not compared with null, because the block may rightly be touching another connector nearby.
    EXPECT_NE(second->touchedAdsorbCollider.get(), mouth);
    Release();
    EXPECT_EQ(repeat->loopInstructionItem(), first);
}

TEST_F(SnapAndDragTest, DroppingUnderABlockWithAFollowerInsertsTheWholeDraggedSequence) {
    // The first pass must give a, b, c and the second a, b, b2, c: the old follower goes behind
    // the last block of what was dropped.
    for (bool withTail : {false, true}) {
        SCOPED_TRACE(withTail ? "B -> B2 dropped" : "B dropped");
        auto* a = Place("move_item", 100, 20);
        auto* c = Place("move_item", 0, 0);
        a->SetSubsequentInstructionItem(c);
        auto* b = Place("repeat_times_instruction_item", 120, 250);
        InstructionItemBase* b2 = nullptr;
        if (withTail) {
            b2 = Place("move_item", 0, 0);
            b->SetSubsequentInstructionItem(b2);
        }
        // Lets the new links be laid out before BottomLeft reads the corners of `a`.
        Frames(1);
        Carry(b, BottomLeft(a) + kNudge);
        EXPECT_EQ(a->subsequentInstructionItem(), b);
        if (withTail) {
            EXPECT_EQ(b->subsequentInstructionItem(), b2);
            EXPECT_EQ(b2->subsequentInstructionItem(), c);
        } else {
            EXPECT_EQ(b->subsequentInstructionItem(), c);
        }
        // The snap is checked on the blocks first; assembling then carries the block links over to
        // the instructions, which is what the next line reads.
        a->AssembleInstructionRecursively();
        EXPECT_EQ(a->Instruction()->subsequentInstruction, b->Instruction());
        // Clears the root for the next pass, and the frame after it lets the destruction take
        // place, so no old block can be met as a snap target.
        for (auto* blk : BlocksOnRoot()) engine::GameObject::Destroy(blk->gameObject());
        Frames(1);
    }
}

TEST_F(SnapAndDragTest, AValueBlockOnAnOccupiedOperandSlotStaysFreeWhereItWasReleased) {
    auto* add = Place("addition_instruction_item", 120, 40);
    auto* inSlot = Place("obstacles_distance_item", 140, 200);
    auto* late = Place("obstacles_distance_item", 140, 300);
    AdsorbCollider* slot = Area(add, AdsorbColliderType::Operand1Acceptor);
    ASSERT_NE(slot, nullptr);
    // Read before anything is dragged, as the look the slot must return to once its highlight
    // ends.
    const engine::Color resting = slot->image()->color();
    Carry(inSlot, TopLeftOf(add->operand1InstructionRoot) + kNudge, false);
    EXPECT_GT(slot->image()->color().r, 0.9f) << "a slot lights red";
    EXPECT_GT(slot->image()->color().a, 0.9f);
    Release();
    ASSERT_EQ(add->operand1InstructionItem(), inSlot);
    EXPECT_EQ(slot->image()->color().a, resting.a) << "and shows its resting look again";
    EXPECT_FALSE(add->gameObject()->Find("operand1/Field")->activeSelf()) << "the typed value gives way to the block";
    // Measured again, since the slot now holds a block and the layout may have changed since the
    // first drop.
    const Vector2 target = TopLeftOf(add->operand1InstructionRoot) + kNudge;
    Carry(late, target, false);
    EXPECT_FALSE(slot->IsHighlighted());
    Release();
    // Being a child of the root is what makes the block free; a block taken by the slot would not
    // be one.
    EXPECT_EQ(late->gameObject()->parent(), blockRoot->gameObject());
    EXPECT_EQ(add->operand1InstructionItem(), inSlot);
    engine::Vector3 c[4];
    late->rectTransform()->GetWorldCorners(c);
    EXPECT_NEAR(c[1].x, target.x, 1);
    EXPECT_NEAR(c[1].y, target.y, 1);
}

TEST_F(SnapAndDragTest, OfTwoTargetsTheFirstReportedWinsAndTheOtherTakesOverAfterSeparation) {
    auto* k1 = Place("move_item", 100, 40);
    // The connectors overlap sideways, so one dragged block can touch both. Its left edge first
    // lands at 100 + 22 = 122, between the two blocks' left edges at 100 and 132.
    auto* k2 = Place("move_item", 132, 40);  // k2's bottom connector just right of k1's
    auto* d = Place("move_item", 150, 280);
    AdsorbCollider* s1 = Area(k1, AdsorbColliderType::Subsequent);
    AdsorbCollider* s2 = Area(k2, AdsorbColliderType::Subsequent);
    Carry(d, BottomLeft(k1) + Vector2{22, 0}, false);  // over both connectors at once
    EXPECT_EQ(d->touchedAdsorbCollider.get(), s1);
    EXPECT_TRUE(s1->IsHighlighted());
    EXPECT_FALSE(s2->IsHighlighted());
    // Moves the left edge from 122 to 146, which is 46 past that of k1 and 14 past that of k2.
    MoveTo(pointer() + Vector2{24, 0}, 2);  // off k1's connector, still on k2's
    // Time for the contact with s1 to end and for s2, touched all along, to take its place.
    Frames(2);
    EXPECT_EQ(d->touchedAdsorbCollider.get(), s2);
    EXPECT_FALSE(s1->IsHighlighted());
    EXPECT_TRUE(s2->IsHighlighted());
    Release();
    EXPECT_EQ(k2->subsequentInstructionItem(), d);
    EXPECT_EQ(k1->subsequentInstructionItem(), nullptr);
}

TEST_F(SnapAndDragTest, TheDeleteAreaDestroysABlockWithWhatHangsOnItAndStopsTheRobot) {
    auto* a = Place("repeat_times_instruction_item", 200, 60);
    auto* inner = Place("move_item", 0, 0);
    a->SetLoopInstructionItem(inner);
    Frames(1);
    // Held here so that the instruction can still be asked about its state after its block has
    // been destroyed.
    program::InstructionPtr running = inner->Instruction();
    running->Execute();  // running when it goes
    ASSERT_TRUE(running->IsAutoCompletePending());
    // Weak references turn null when the blocks go, where plain pointers would be left dangling.
    engine::WeakRef<InstructionItemBase> wa(a), wi(inner);
    Press(ScreenOf(a, 20, 20));
    // Stops short of the delete area first, to show that the area appears because of the drag and
    // not because the pointer is over it.
    MoveTo({120, 250});
    EXPECT_TRUE(deleteArea->gameObject()->activeSelf()) << "shown while a block is dragged";
    MoveTo({40, 250});
    Release();
    Frames(5);
    EXPECT_EQ(wa.get(), nullptr);
    EXPECT_EQ(wi.get(), nullptr);
    EXPECT_FALSE(deleteArea->gameObject()->activeSelf());
    EXPECT_GE(StopFramesSent(), 1);
    EXPECT_FALSE(running->IsAutoCompletePending()) << "what ran on the deleted blocks was stopped";
}

TEST_F(SnapAndDragTest, TheHeadBlockDroppedOnTheDeleteAreaOnlyMovesOutOfItsColumn) {
    auto* head = Place("main_program_instruction_item", 200, 60);
    // Makes this block the workspace's head, as opposed to an ordinary block of the same
    // workspace.
    workspace->mainProgramInstructionItem = head;
    Press(ScreenOf(head, 20, 20));
    MoveTo({120, 250});
    EXPECT_FALSE(deleteArea->gameObject()->activeSelf());
    MoveTo({40, 250});
    Release();
    Frames(2);
    ASSERT_FALSE(head->gameObject()->IsDestroyPending());
    // The column of the delete area ends at x = 80. A block held 20 from its left edge and
    // released at 40 would start at 20, so it is pushed out to 80.
    EXPECT_NEAR(PlaceOf(head).x, 80, 0.5f);
    EXPECT_EQ(StopFramesSent(), 0);
}

TEST_F(SnapAndDragTest, ABlockReleasedOverTheDeleteAreasColumnIsMovedRightOfIt) {
    auto* move = Place("move_item", 300, 100);
    // Grabbed far from its left edge: the pointer ends outside the delete area, the block's
    // left edge inside its column.
    Press(ScreenOf(move, 150, 20));
    StartDrag();
    // Has to be read while the block still follows the pointer, because the release shifts the
    // block sideways and would change the result.
    const Vector2 grip = Grip(move);
    // Held 150 from its left edge, the block starts at about 150 - 150 = 0, inside the 80-wide
    // column, while the pointer is well to the right of it. The release corrects x and leaves y as
    // dropped.
    MoveTo({150, 250});
    Release();
    ASSERT_FALSE(move->gameObject()->IsDestroyPending());
    EXPECT_NEAR(PlaceOf(move).x, 80, 0.5f);
    EXPECT_NEAR(PlaceOf(move).y, 400 - (250 - grip.y), 1);
}

TEST_F(SnapAndDragTest, ALongPressOfOneSecondOpensTheCopyMenuAndNothingShorterOrDraggedDoes) {
    auto* move = Place("move_item", 200, 100);
    auto* head = Place("main_program_instruction_item", 200, 250);
    Press(ScreenOf(move, 20, 20));
    Frames(44);  // 0.9 s held in all
    Release();
    EXPECT_EQ(workspace->copyMenuCount, 0);
    Press(ScreenOf(move, 20, 20));
    MoveTo(ScreenOf(move, 20, 20) + Vector2{30, 0}, 3);  // a drag begins before the second is up
    // Held for 1.2 s more, well over the second, so what keeps the menu shut is the drag and not
    // the time.
    Frames(60);
    Release();
    EXPECT_EQ(workspace->copyMenuCount, 0);
    Press(ScreenOf(move, 20, 20));
    // With the frame used by Press this makes 51 frames, or 1.02 s, just over the second; the 45
    // frames of the first try made 0.9 s.
    Frames(50);
    EXPECT_EQ(workspace->copyMenuCount, 1);
    EXPECT_EQ(workspace->copyMenuBlock.get(), move);
    Release();
    Press(ScreenOf(head, 20, 20));
    Frames(60);
    Release();
    EXPECT_EQ(workspace->copyMenuCount, 1) << "the head block offers no copy menu";
}

TEST_F(SnapAndDragTest, ADraggedStackShowsItsDropShadowUntilReleased) {
    auto* a = Place("move_item", 200, 100);
    auto* b = Place("move_item", 0, 0);
    // The follower hangs on `a` and is never pressed itself, so its shadow shows that the look is
    // applied to the whole stack.
    a->SetSubsequentInstructionItem(b);
    auto shadowed = [&](InstructionItemBase* blk) {
        return blk->gameObject()->GetComponentInChildren<editor::blocks::BlockShape>()->dropShadow;
    };
    Press(ScreenOf(a, 20, 20));
    MoveTo({300, 200}, 3);
    EXPECT_TRUE(shadowed(a));
    EXPECT_TRUE(shadowed(b));
    Release();
    EXPECT_FALSE(shadowed(a));
    EXPECT_FALSE(shadowed(b));
}

}  // namespace

namespace {
TEST_F(SnapAndDragTest, AFingerInAnEmptyMouthDoesNotPickUpTheContainer) {
    auto* repeat = Place("repeat_times_instruction_item", 120, 40);
    const Vector2 before = PlaceOf(repeat);
    AdsorbCollider* mouth = Area(repeat, AdsorbColliderType::Loop);
    // 60 right of and 16 below the mouth's top-left corner, in the opening between the container's
    // arms.
    const Vector2 inMouth = TopLeftOf(mouth->rectTransform()) + Vector2{60, -16};
    Press(inMouth);
    MoveTo(inMouth + Vector2{80, -60});
    Release();
    EXPECT_EQ(PlaceOf(repeat), before);
    // The same movement started on the block's body has to move it, which shows that the first try
    // failed because of where it was pressed.
    Press(ScreenOf(repeat, 20, 20));  // its arm does
    MoveTo(ScreenOf(repeat, 20, 20) + Vector2{80, -60});
    Release();
    EXPECT_NE(PlaceOf(repeat), before);
}
}  // namespace

namespace {
TEST_F(SnapAndDragTest, SnappingWorksTheSameOnAZoomedWorkspace) {
    for (float zoom : {0.5f, 2.0f}) {
        SCOPED_TRACE(zoom);
        blockRoot->SetLocalScale({zoom, zoom, 1});
        // Dividing by the zoom keeps the screen position the same: at 0.5 the place is 200 and
        // shows at 100, at 2 it is 50 and also shows at 100.
        auto* a = Place("move_item", 100 / zoom, 20 / zoom);
        auto* b = Place("move_item", 120 / zoom, 220 / zoom);
        Frames(1);
        // Nudge and grab point scale with the blocks, so the same spot of the block is held and it
        // misses by the same share of its size: (2, -1.5) at 0.5 and (8, -6) at 2.
        Carry(b, BottomLeft(a) + kNudge * zoom, true, 20 * zoom, 20 * zoom);
        EXPECT_EQ(a->subsequentInstructionItem(), b);
        for (auto* blk : BlocksOnRoot()) engine::GameObject::Destroy(blk->gameObject());
        Frames(1);
    }
}
}  // namespace

namespace {
TEST_F(SnapAndDragTest, ZoomingThePlacedBlocksReadsNoSnapAreaAndABlockFromThePaletteStillSnaps) {
    auto* a = Place("move_item", 100, 20);
    auto* b = Place("move_item", 100, 220);
    Frames(1);
    Carry(b, BottomLeft(a) + kNudge);
    ASSERT_EQ(a->subsequentInstructionItem(), b);
    Frames(1);
    // Counted once the drop has settled, so that a contact still changing from the snap is not
    // mistaken for an effect of zooming.
    const size_t touching = engine::Physics2D::TouchingPairCount();
    // Zoomed and panned: no snap area is read again, and no contact comes or goes.
    blockRoot->SetLocalScale({0.5f, 0.5f, 1});
    blockRoot->SetAnchoredPosition(blockRoot->anchoredPosition() + Vector2{30, -20});
    Frames(1);
    EXPECT_EQ(engine::Physics2D::LastStepReadCount(), 0u);
    EXPECT_EQ(engine::Physics2D::TouchingPairCount(), touching);
    // A block dragged out of the palette snaps under the stack at this zoom.
    auto* tmpl = Template("move_item", 4, 40);
    Press(ScreenOf(tmpl, 20, 20));
    StartDrag();
    InstructionItemBase* copy = nullptr;
    for (auto* blk : BlocksOnRoot())
        if (blk != a && blk != b) copy = blk;
    ASSERT_NE(copy, nullptr);
    // The stack shows at half size, so the nudge is halved too, to (2, -1.5). The grip comes from
    // the copy, which exists from StartDrag on.
    MoveTo(BottomLeft(b) + kNudge * 0.5f + Grip(copy));
    Frames(2);
    Release();
    EXPECT_EQ(b->subsequentInstructionItem(), copy);
}
}  // namespace
