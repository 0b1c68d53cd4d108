// The script-driven list item: a tap is a click; the release of a drag and the release of a long
// press are not.
#include <gtest/gtest.h>

#include "editor/drag/DragInstructItem.h"
#include "editor/drag/InstructionItemEventHandler.h"
#include "platform/engine/input/Input.h"
#include "support/UiTestSupport.h"

namespace {

using editor::drag::DragInstructItem;
using engine::Vector2;

// Drives a 200 by 80 list item with injected pointer events and counts what its handler lists
// report. SetUp builds the canvas, the box and the item in that order, hooks the counters up and
// runs a frame before a test starts. Step queues one event and then runs the loop, so an
// expectation after it sees the event handled. The counters add up across a whole test, which is
// why a later expectation includes earlier taps.
class DragInstructItemTest : public bbtest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        auto* canvas = MakeCanvas("Canvas");
        auto* box = MakeBox(canvas->gameObject(), "Item", {0, 0}, {200, 80}, engine::Color(0.3f, 0.5f, 0.9f, 1));
        item = box->gameObject()->AddComponent<DragInstructItem>();
        item->onClickItemHandler.Add([this](engine::PointerEventData*) { ++clicks; });
        item->onLongPressHandler.Add([this] { ++longPresses; });
        item->onBeginDragHandler.Add([this](engine::PointerEventData*) { ++drags; });
        Frames(1);
    }
    void Step(void (*inject)(Vector2, int), Vector2 p, int frames = 1) {
        inject(p, 0);
        Frames(frames);
    }
    const Vector2 centre{320, 200};
    DragInstructItem* item = nullptr;
    int clicks = 0, longPresses = 0, drags = 0;
};

TEST_F(DragInstructItemTest, ATapClicksButTheReleaseOfADragDoesNot) {
    Step(engine::Input::InjectPointerDown, centre);
    Step(engine::Input::InjectPointerUp, centre);
    EXPECT_EQ(clicks, 1);
    Step(engine::Input::InjectPointerDown, centre);
    // The drag begins here but stays over the item, which is 200 wide. The next move ends 2 units
    // from the press point, so by position alone the release would pass for a tap; having dragged
    // is what must keep clicks at 1.
    Step(engine::Input::InjectPointerMove, centre + Vector2{30, 0});
    Step(engine::Input::InjectPointerMove, centre + Vector2{2, 0});  // back over the item
    EXPECT_EQ(drags, 1);
    EXPECT_TRUE(item->canDraging);
    Step(engine::Input::InjectPointerUp, centre);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(item->canDraging) << "cleared at the end of the frame of release";
    Step(engine::Input::InjectPointerDown, centre);
    Step(engine::Input::InjectPointerUp, centre);
    EXPECT_EQ(clicks, 2);
}

TEST_F(DragInstructItemTest, ALongPressFiresOnceAfterTheThresholdAndItsReleaseIsNoClick) {
    Step(engine::Input::InjectPointerDown, centre, 50);  // 1.0 s: not yet past the threshold
    EXPECT_EQ(longPresses, 0);
    // At 0.02 s a frame the hold goes from 1.0 s to 1.04 s, which crosses the threshold.
    Frames(2);
    EXPECT_EQ(longPresses, 1);
    EXPECT_TRUE(item->longPressTriggered);
    // Another 1.2 s of holding must not count a second long press.
    Frames(60);
    EXPECT_EQ(longPresses, 1);
    Step(engine::Input::InjectPointerUp, centre);
    EXPECT_EQ(clicks, 0);
}

TEST_F(DragInstructItemTest, DestructionTellsTheDestroyListWithTheItem) {
    // Compared by address and not dereferenced, because the item has been destroyed by the time it
    // is checked.
    DragInstructItem* told = nullptr;
    item->onDestroyItemHandler.Add([&](DragInstructItem* i) { told = i; });
    engine::GameObject::Destroy(item->gameObject());
    Frames(1);
    EXPECT_EQ(told, item);
}

TEST_F(DragInstructItemTest, TheEventHandlerPassesEachPointerEventToItsList) {
    auto* handler = item->gameObject()->AddComponent<editor::drag::InstructionItemEventHandler>();
    std::vector<std::string> seen;
    auto rec = [&](const char* what) { return [&seen, what](engine::PointerEventData*) { seen.push_back(what); }; };
    handler->onPointerDownDelegate.Add(rec("down"));
    handler->onPointerUpDelegate.Add(rec("up"));
    handler->onPointerClickDelegate.Add(rec("click"));
    handler->onBeginDragDelegate.Add(rec("begin"));
    handler->onDragDelegate.Add(rec("drag"));
    handler->onEndDragDelegate.Add(rec("end"));
    Step(engine::Input::InjectPointerDown, centre);
    // One move gives both "begin" and "drag", so the expected list has one of each.
    Step(engine::Input::InjectPointerMove, centre + Vector2{30, 0});
    Step(engine::Input::InjectPointerUp, centre + Vector2{30, 0});
    // Released over the item: the input system reports the click too, and the handler passes it on.
    EXPECT_EQ(seen, (std::vector<std::string>{"down", "begin", "drag", "up", "click", "end"}));
}

}  // namespace
