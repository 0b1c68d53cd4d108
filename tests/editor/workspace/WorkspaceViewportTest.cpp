// Zoom and pan of the block root with injected wheel, mouse and two-finger input: the content
// point under the pointer or the fingers stays under them; fit, tidy up and the per-project view.
#include <gtest/gtest.h>

#include <cmath>

#include "editor/support/EditorTest.h"
#include "editor/workspace/WorkspaceViewport.h"
#include "editor/workspace/WorkspaceViewportControls.h"
#include "platform/engine/input/Input.h"
#include "platform/engine/prefab/Prefab.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/RectTransform.h"

namespace {

using editor::workspace::WorkspaceViewport;
using engine::Input;
using engine::Vector2;

// Edges in the world coordinates that GetWorldCorners gives, y growing upwards, so bottom is the
// smaller y.
struct Box {
    float left, right, bottom, top;
};

// Fixture that adds a WorkspaceViewport to the workspace of the editor test and points it at
// blockRoot. The tests then read the result either through ContentPointAt or from the anchored
// position of blockRoot itself.
class WorkspaceViewportTest : public bbtest::EditorTest {
protected:
    void SetUp() override {
        // The base set-up comes first because the lines after it use workspace and blockRoot.
        EditorTest::SetUp();
        viewport = workspace->gameObject()->AddComponent<WorkspaceViewport>();
        viewport->content = blockRoot;
        // One frame passes with the content already set, so that each test body starts from a
        // viewport that has been through an update.
        Frames(1);
    }
    // The tolerance holds for x and y separately, not for the distance: with 0.5, points that
    // differ by (0.4, 0.4) still pass.
    void ExpectNear(Vector2 a, Vector2 b, float tol = 0.5f) {
        EXPECT_NEAR(a.x, b.x, tol);
        EXPECT_NEAR(a.y, b.y, tol);
    }
    // What a block with its attachments covers on the screen.
    Box ScreenBox(editor::blocks::InstructionItemBase* b) {
        // Starts inside out, so that the first corner replaces all four edges. With no corner at
        // all the box would stay inverted.
        Box r{1e9f, -1e9f, 1e9f, -1e9f};
        for (auto* rt : b->gameObject()->GetComponentsInChildren<engine::RectTransform>()) {
            engine::Vector3 c[4];
            rt->GetWorldCorners(c);
            for (auto& w : c) {
                r.left = std::min(r.left, w.x);
                r.right = std::max(r.right, w.x);
                r.bottom = std::min(r.bottom, w.y);
                r.top = std::max(r.top, w.y);
            }
        }
        return r;
    }
    // Two fingers from a0/b0 to a1/b1 in steps, one frame per step.
    void TwoFingers(Vector2 a0, Vector2 b0, Vector2 a1, Vector2 b1, int steps = 10) {
        // Both pointers go down before the frame runs, so the gesture starts with two fingers and
        // not as a one-finger drag.
        Input::InjectPointerDown(a0, 0);
        Input::InjectPointerDown(b0, 1);
        Frames(1);
        // Counting from 1 makes the first step a real move and the last one land exactly on a1 and
        // b1. From x 250 to 190 in ten steps a finger moves 6 pixels a frame. With steps 0 no move
        // would be injected.
        for (int i = 1; i <= steps; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(steps);
            Input::InjectPointerMove(a0 + (a1 - a0) * t, 0);
            Input::InjectPointerMove(b0 + (b1 - b0) * t, 1);
            Frames(1);
        }
        // Lifting both fingers and running a frame ends the gesture, so a test can call this again
        // with new start points.
        Input::InjectPointerUp(a1, 0);
        Input::InjectPointerUp(b1, 1);
        Frames(1);
    }
    WorkspaceViewport* viewport = nullptr;
};

TEST_F(WorkspaceViewportTest, CtrlWheelZoomsAroundThePointerWithinItsLimitsAndAPlainWheelPans) {
    const Vector2 at{300, 150};
    const Vector2 under = viewport->ContentPointAt(at);
    // The point is checked after every notch, also after the zoom has reached its limit: a notch
    // that can't zoom any further must not shift the content either.
    for (int notch = 0; notch < 30; ++notch) {
        Input::InjectScroll(at, {0, 1}, true);
        Frames(1);
        ExpectNear(viewport->ContentPointAt(at), under);
    }
    EXPECT_FLOAT_EQ(viewport->zoom(), WorkspaceViewport::MAX_ZOOM);
    const Vector2 other{180, 320};
    const Vector2 underOther = viewport->ContentPointAt(other);
    // A second pointer position shows that the fixed point follows the pointer. The tolerance is
    // wider here because ContentPointAt answers in content units, and zoomed out one screen pixel
    // spans more of them.
    for (int notch = 0; notch < 40; ++notch) {
        Input::InjectScroll(other, {0, -1}, true);
        Frames(1);
        ExpectNear(viewport->ContentPointAt(other), underOther, 1.0f);
    }
    EXPECT_FLOAT_EQ(viewport->zoom(), WorkspaceViewport::MIN_ZOOM);

    // The plain wheel is tried at the smallest zoom, where screen pixels and content units differ
    // clearly. The pan is a fixed number of screen pixels, hence the division by z below; x must
    // stay as it was.
    const float z = viewport->zoom();
    const Vector2 before = viewport->ContentPointAt(at);
    Input::InjectScroll(at, {0, 1});  // up: what is above comes into view
    Frames(1);
    EXPECT_FLOAT_EQ(viewport->zoom(), z);
    const Vector2 after = viewport->ContentPointAt(at);
    EXPECT_NEAR(after.x, before.x, 0.01f);
    EXPECT_NEAR(after.y - before.y, WorkspaceViewport::WHEEL_PAN_PIXELS / z, 0.5f);
}

TEST_F(WorkspaceViewportTest, APinchKeepsThePointsUnderBothFingersAndATwoFingerDragMovesWithThem) {
    // The fingers go from 80 to 200 pixels apart, so the zoom has to become 200 / 80 = 2.5.
    const Vector2 a0{250, 200}, b0{330, 200}, a1{190, 200}, b1{390, 200};
    const Vector2 underA = viewport->ContentPointAt(a0), underB = viewport->ContentPointAt(b0);
    TwoFingers(a0, b0, a1, b1);
    EXPECT_NEAR(viewport->zoom(), 2.5f, 0.01f);
    ExpectNear(viewport->ContentPointAt(a1), underA);
    ExpectNear(viewport->ContentPointAt(b1), underB);

    // Closing the fingers zooms out again around them; moving both pans without zooming.
    const Vector2 a2{240, 150}, b2{290, 150};
    TwoFingers(a1, b1, a2, b2);
    // The spread shrinks from 200 to 50 pixels, which turns 2.5 into 0.625.
    EXPECT_NEAR(viewport->zoom(), 2.5f * 50 / 200, 0.01f);
    const Vector2 p = viewport->ContentPointAt(a2), q = viewport->ContentPointAt(b2);
    // Both fingers move by the same (60, 40), so their distance and with it the zoom stay the same
    // while the content follows.
    TwoFingers(a2, b2, a2 + Vector2{60, 40}, b2 + Vector2{60, 40});
    EXPECT_NEAR(viewport->zoom(), 2.5f * 50 / 200, 0.01f);
    ExpectNear(viewport->ContentPointAt(a2 + Vector2{60, 40}), p);
    ExpectNear(viewport->ContentPointAt(b2 + Vector2{60, 40}), q);
}

TEST_F(WorkspaceViewportTest, DraggingTheEmptyAreaPansAndDraggingABlockMovesOnlyTheBlock) {
    auto* block = Place("move_item", 150, 60);
    const Vector2 start{300, 120};
    const Vector2 under = viewport->ContentPointAt(start);
    DragTo(start, start + Vector2{-70, 50});
    ExpectNear(viewport->ContentPointAt(start + Vector2{-70, 50}), under);
    EXPECT_FLOAT_EQ(viewport->zoom(), 1.0f);

    const Vector2 rootBefore = blockRoot->anchoredPosition();
    const Vector2 placeBefore = PlaceOf(block);
    // The block goes right and down on the screen. PlaceOf counts y downwards, so the drag by -30
    // shows as a positive moved.y; both limits lie below 40 and 30 to leave room for the
    // threshold.
    DragTo(ScreenOf(block, 20, 20), ScreenOf(block, 20, 20) + Vector2{40, -30});
    // An unchanged root shows that the viewport didn't pan along with the block.
    ExpectNear(blockRoot->anchoredPosition(), rootBefore, 0.01f);
    const Vector2 moved = PlaceOf(block) - placeBefore;  // less the drag threshold
    EXPECT_GT(moved.x, 25);
    EXPECT_GT(moved.y, 18);
}

TEST_F(WorkspaceViewportTest, SeeAllFitsEveryBlockAndTidyUpLinesStacksUpWithoutOverlaps) {
    auto* a = Place("repeat_times_instruction_item", 100, 40);
    auto* inner = Place("move_item", 0, 0);
    a->SetLoopInstructionItem(inner);
    auto* b = Place("move_item", 140, 60);  // on top of the loop
    auto* c = Place("if_instruction_item", 900, 700);  // far off screen
    Frames(2);

    auto prefab = engine::Prefab::Load(editor::workspace::WorkspaceViewportControls::PATH);
    ASSERT_TRUE(prefab);
    auto* controls = prefab->Instantiate(workspace->gameObject())->GetComponent<editor::workspace::WorkspaceViewportControls>();
    controls->SetViewport(viewport);
    int tidied = 0;
    controls->onTidiedUp.Add(engine::Delegate<void()>([&] { ++tidied; }));
    Frames(1);
    // Corners 0 and 2 lie opposite each other, so their average is the middle of the button. They
    // are read at each tap, and the press goes through the normal input path instead of calling
    // the handler.
    auto tap = [&](engine::Button* button) {
        engine::Vector3 k[4];
        button->GetComponent<engine::RectTransform>()->GetWorldCorners(k);
        Press({(k[0].x + k[2].x) / 2, (k[0].y + k[2].y) / 2});
        Release();
    };

    tap(controls->zoomFitButton);
    EXPECT_LT(viewport->zoom(), 1.0f);
    EXPECT_GE(viewport->zoom(), WorkspaceViewport::MIN_ZOOM);
    // The limits are the 640 x 400 screen with half a pixel of slack. The inner block needs no
    // check of its own, as it belongs to the stack of a.
    for (auto* blk : {a, b, c}) {
        const Box r = ScreenBox(blk);
        EXPECT_GE(r.left, -0.5f);
        EXPECT_LE(r.right, 640.5f);
        EXPECT_GE(r.bottom, -0.5f);
        EXPECT_LE(r.top, 400.5f);
    }
    // Zoom in and zoom out must be exact inverses, so the steps are measured from the fitted zoom
    // and have to return to it.
    const float fitted = viewport->zoom();
    tap(controls->zoomInButton);
    EXPECT_NEAR(viewport->zoom(), fitted * WorkspaceViewport::BUTTON_STEP, 1e-4f);
    tap(controls->zoomOutButton);
    EXPECT_NEAR(viewport->zoom(), fitted, 1e-4f);

    tap(controls->tidyUpButton);
    EXPECT_EQ(tidied, 1);
    const Box boxes[] = {ScreenBox(a), ScreenBox(b), ScreenBox(c)};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(boxes[i].top, boxes[0].top, 0.5f) << "tops aligned";
        for (int j = i + 1; j < 3; ++j) {
            // Two boxes are apart when one ends before the other begins, in either order, as the
            // test doesn't prescribe which stack comes first. A right edge at 100 and a left edge
            // at 99.6 still count as apart. With the tops aligned this means a single row.
            const bool apart = boxes[i].right <= boxes[j].left + 0.5f || boxes[j].right <= boxes[i].left + 0.5f;
            EXPECT_TRUE(apart) << i << " overlaps " << j;
        }
    }
    EXPECT_EQ(a->loopInstructionItem(), inner) << "a stack moves as a whole";
    tap(controls->tidyUpButton);
    EXPECT_EQ(tidied, 1) << "already tidy: no edit";
}

TEST_F(WorkspaceViewportTest, ZoomAndScrollAreKeptPerProject) {
    // Nothing has been saved under this name yet, so restoring has to report false.
    EXPECT_FALSE(viewport->RestoreView("Robot dance"));
    viewport->SetZoom(2.0f, {200, 200});
    viewport->PanBy({30, -10});
    viewport->SaveView("Robot dance");
    const Vector2 dance = blockRoot->anchoredPosition();
    // The second project gets a different zoom and position, so that a view shared between the
    // names would fail the checks below.
    viewport->SetZoom(0.5f, {100, 100});
    viewport->SaveView("Maze");
    const Vector2 maze = blockRoot->anchoredPosition();

    ASSERT_TRUE(viewport->RestoreView("Robot dance"));
    EXPECT_FLOAT_EQ(viewport->zoom(), 2.0f);
    ExpectNear(blockRoot->anchoredPosition(), dance, 0.01f);
    ASSERT_TRUE(viewport->RestoreView("Maze"));
    EXPECT_FLOAT_EQ(viewport->zoom(), 0.5f);
    ExpectNear(blockRoot->anchoredPosition(), maze, 0.01f);
}

// A small program with the view controls, zoomed out and in around the same point.
TEST_F(WorkspaceViewportTest, ZoomedOutAndZoomedInPictures) {
    // Hidden so that the palette doesn't appear in the pictures.
    palette->gameObject()->SetActive(false);
    auto* head = Place("main_program_instruction_item", 110, 30);
    auto* loop = Place("repeat_times_instruction_item", 0, 0);
    head->SetSubsequentInstructionItem(loop);
    loop->SetLoopInstructionItem(Place("move_item", 0, 0));
    Place("if_instruction_item", 360, 240);
    auto prefab = engine::Prefab::Load(editor::workspace::WorkspaceViewportControls::PATH);
    ASSERT_TRUE(prefab);
    auto* controls = prefab->Instantiate(workspace->gameObject())->GetComponent<editor::workspace::WorkspaceViewportControls>();
    controls->GetComponent<engine::RectTransform>()->SetAnchoredPosition({96, 12});
    Frames(2);
    const Vector2 at{260, 260};
    // All seven notches arrive before one frame, so each must count: the zoom is divided by
    // WHEEL_STEP seven times. That holds only while the result stays above MIN_ZOOM.
    for (int i = 0; i < 7; ++i) Input::InjectScroll(at, {0, -1}, true);
    Frames(2);
    EXPECT_NEAR(viewport->zoom(), std::pow(WorkspaceViewport::WHEEL_STEP, -7.0f), 1e-3f);
    renderer->Render();
    EXPECT_EQ(bbtest::CompareWithReference(*renderer, "editor_workspace_zoomed_out"), "");
    // The fingers spread from 60 to 180 pixels, which triples the zoom; more than 1.5 afterwards
    // means that it was above 0.5 before.
    TwoFingers({420, 250}, {480, 250}, {360, 250}, {540, 250});  // on the empty area right of the loop
    EXPECT_GT(viewport->zoom(), 1.5f);
    renderer->Render();
    EXPECT_EQ(bbtest::CompareWithReference(*renderer, "editor_workspace_zoomed_in"), "");
}

}  // namespace
