/*
 * Feeds pointer input into the engine and checks which elements hear of it, in which order.
 * Injected or SDL events go in first, a frame delivers them, and recorder components write what
 * they get into one shared log that the tests count. Boxes are placed by their centre, as an
 * offset from the screen's middle at (320, 200), so a box at {0, 0} of width 100 spans x 270 to
 * 370. Later parts cover pausing, handlers that switch their own canvas off, and a reset of the
 * frame loop.
 */
#include <gtest/gtest.h>

#include "support/UiTestSupport.h"
#include "platform/engine/input/EventSystem.h"
#include "platform/engine/input/Input.h"
#include "platform/engine/time/FrameLoop.h"

using namespace engine;

namespace {

// Records every pointer event it gets, as "name:event".
std::vector<std::string>* g_log = nullptr;

// Writes a line for each of the five pointer events. As it handles all of them, events that reach
// an element with a Recorder go no further up to its parents.
class Recorder : public Component, public IPointerDownHandler, public IPointerUpHandler, public IPointerClickHandler,
                 public IPointerEnterHandler, public IPointerExitHandler {
public:
    void Put(const char* e) {
        // The log is set just while a fixture is running, so an event outside that time is
        // ignored.
        if (g_log) g_log->push_back(gameObject()->name() + ":" + e);
    }
    void OnPointerDown(PointerEventData&) override { Put("down"); }
    void OnPointerUp(PointerEventData&) override { Put("up"); }
    void OnPointerClick(PointerEventData&) override { Put("click"); }
    void OnPointerEnter(PointerEventData&) override { Put("enter"); }
    void OnPointerExit(PointerEventData&) override { Put("exit"); }
};

// Adds the drag events to the same log and keeps the position of each drag, so that both order and
// coordinates can be checked.
class Dragger : public Recorder, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
public:
    std::vector<Vector2> moves;
    void OnBeginDrag(PointerEventData&) override { Put("begin"); }
    void OnDrag(PointerEventData& e) override {
        Put("drag");
        moves.push_back(e.position);
    }
    void OnEndDrag(PointerEventData&) override { Put("end"); }
};

class DropTarget : public Component, public IDropHandler {
public:
    int drops = 0;
    void OnDrop(PointerEventData&) override { ++drops; }
};

class InputEventTest : public bbtest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // The handlers have no link to the fixture, so they reach its log through this pointer.
        g_log = &log;
    }
    void TearDown() override {
        // Cleared before the base class takes things down, so that events raised during that time
        // are not recorded.
        g_log = nullptr;
        UiTest::TearDown();
    }
    std::vector<std::string> log;
    size_t Count(const std::string& s) { return static_cast<size_t>(std::count(log.begin(), log.end(), s)); }
};

TEST_F(InputEventTest, ClickGoesToTheFrontElementOnly) {
    // The number is the sorting order: 300 lies in front of 100, whatever the order of creation.
    Canvas* back = MakeCanvas("backView", 100);
    Canvas* front = MakeCanvas("frontView", 300);
    Image* under = MakeBox(back->gameObject(), "under", {0, 0}, {300, 300}, Color(1, 0, 0, 1));
    under->gameObject()->AddComponent<Recorder>();
    Image* a = MakeBox(front->gameObject(), "a", {0, 0}, {100, 100}, Color(0, 1, 0, 1));
    a->gameObject()->AddComponent<Recorder>();
    Image* b = MakeBox(front->gameObject(), "b", {20, 0}, {100, 100}, Color(0, 0, 1, 1));  // later sibling, on top
    b->gameObject()->AddComponent<Recorder>();

    // x 330 lies in a (270 to 370), in b (290 to 390) and in under (170 to 470), so just the
    // stacking decides who gets the press.
    Input::InjectPointerDown({330, 200});
    Input::InjectPointerUp({330, 200});
    Frames(1);
    EXPECT_EQ(Count("b:click"), 1u);
    EXPECT_EQ(Count("b:down"), 1u);
    EXPECT_EQ(Count("a:click"), 0u);
    EXPECT_EQ(Count("under:click"), 0u);
    EXPECT_EQ(Count("under:down"), 0u);

    // A graphic that is not a raycast target lets the press through to what is behind.
    log.clear();
    b->raycastTarget = false;
    Input::InjectPointerDown({330, 200});
    Input::InjectPointerUp({330, 200});
    Frames(1);
    EXPECT_EQ(Count("a:click"), 1u);
    EXPECT_EQ(Count("b:click"), 0u);

    // Outside the front view's elements the back view gets it.
    log.clear();
    // x 200 is left of a and b but still inside under.
    Input::InjectPointerDown({200, 200});
    Input::InjectPointerUp({200, 200});
    Frames(1);
    EXPECT_EQ(Count("under:click"), 1u);

    // Released elsewhere: up, but no click.
    log.clear();
    // The release is reported to the element that was pressed, wherever the pointer is by then. A
    // click also needs the release to happen over it.
    Input::InjectPointerDown({330, 200});
    Input::InjectPointerUp({600, 20});
    Frames(1);
    EXPECT_EQ(Count("a:up"), 1u);
    EXPECT_EQ(Count("a:click"), 0u);
}

TEST_F(InputEventTest, EventsBubbleToTheNearestAncestorWithAHandler) {
    Canvas* c = MakeCanvas("c");
    Image* parent = MakeBox(c->gameObject(), "parent", {0, 0}, {200, 200}, Color(1, 0, 0, 1));
    parent->gameObject()->AddComponent<Recorder>();
    // Covers the middle of the parent, so the press hits the label first and has to climb to find
    // a handler.
    MakeBox(parent->gameObject(), "label", {0, 0}, {50, 50}, Color(1, 1, 1, 1));  // no handler
    Input::InjectPointerDown({320, 200});
    Input::InjectPointerUp({320, 200});
    Frames(1);
    EXPECT_EQ(Count("parent:click"), 1u);
    EXPECT_EQ(Count("parent:enter"), 1u) << "a touch enters on press";
    EXPECT_EQ(Count("parent:exit"), 1u) << "and leaves on release";
    // Press and release fell into the same frame, so both flags hold during it; the next frame
    // clears the press.
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    Frames(1);
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
}

TEST_F(InputEventTest, DragBeginsAfterTheThresholdMovesAndEnds) {
    Canvas* c = MakeCanvas("c");
    Image* item = MakeBox(c->gameObject(), "item", {0, 0}, {100, 100}, Color(1, 0, 0, 1));
    auto* d = item->gameObject()->AddComponent<Dragger>();
    Image* bin = MakeBox(c->gameObject(), "bin", {200, 0}, {100, 100}, Color(0, 0, 1, 1));
    auto* drop = bin->gameObject()->AddComponent<DropTarget>();
    // The distances below are chosen around this value, so the test stops here if it changes.
    ASSERT_EQ(EventSystem::Current().pixelDragThreshold, 10);

    Input::InjectPointerDown({320, 200});
    Frames(1);
    Input::InjectPointerMove({326, 200});  // 6 px: not yet
    Frames(1);
    EXPECT_EQ(Count("item:begin"), 0u);
    // The distance counts from the press at 320, not from the last move: the step from 326 alone
    // is 6 and would not be enough.
    Input::InjectPointerMove({332, 200});  // 12 px: begins, then drags
    Frames(1);
    EXPECT_EQ(Count("item:begin"), 1u);
    EXPECT_EQ(Count("item:drag"), 1u);
    Input::InjectPointerMove({400, 210});
    Input::InjectPointerMove({520, 200});
    Frames(1);
    // Both moves of the one frame are delivered, not merged into the last: one drag before and two
    // now make 3.
    EXPECT_EQ(Count("item:drag"), 3u);
    ASSERT_EQ(d->moves.size(), 3u);
    EXPECT_EQ(d->moves.back(), Vector2(520, 200));
    Input::InjectPointerUp({520, 200});
    Frames(1);
    EXPECT_EQ(Count("item:end"), 1u);
    EXPECT_EQ(drop->drops, 1) << "dropped on the element under the pointer";
    EXPECT_EQ(Count("item:click"), 0u) << "released away from the item";
    // Order of the gesture.
    std::vector<std::string> want = {"item:enter", "item:down", "item:begin", "item:drag", "item:exit", "item:drag", "item:drag",
                                     "item:up", "item:end"};
    // Searching backwards from position 0 is a test for the prefix. In the expected order the exit
    // stands before the second drag, because x 400 is past the item's right edge at 370 and
    // leaving is reported before the drag of the same move.
    std::vector<std::string> got;
    for (auto& s : log)
        if (s.rfind("item:", 0) == 0) got.push_back(s);
    EXPECT_EQ(got, want);
}

TEST_F(InputEventTest, DragCanBeHandedToAnotherElement) {
    // A template's begin-drag hands the rest of the gesture to a copy.
    class Handover : public Component, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
    public:
        GameObject* target = nullptr;
        // Changing the event's drag target redirects everything that follows, including the drag
        // for the very move that began the gesture.
        void OnBeginDrag(PointerEventData& e) override { e.pointerDrag = target; }
        void OnDrag(PointerEventData&) override { ADD_FAILURE() << "the template must not drag"; }
        void OnEndDrag(PointerEventData&) override { ADD_FAILURE() << "the template must not end"; }
    };
    Canvas* c = MakeCanvas("c");
    Image* tpl = MakeBox(c->gameObject(), "template", {0, 0}, {100, 100}, Color(1, 0, 0, 1));
    Image* copy = MakeBox(c->gameObject(), "copy", {-200, 0}, {50, 50}, Color(0, 1, 0, 1));
    auto* h = tpl->gameObject()->AddComponent<Handover>();
    h->target = copy->gameObject();
    copy->gameObject()->AddComponent<Dragger>();
    // The move to 340 is 20 px and begins the drag, so the copy gets that move and the one to 360.
    // The copy lies around x 120, far from the pointer: a drag goes to its target without a hit
    // test.
    Input::InjectPointerDown({320, 200});
    Input::InjectPointerMove({340, 200});
    Input::InjectPointerMove({360, 200});
    Input::InjectPointerUp({360, 200});
    Frames(1);
    EXPECT_EQ(Count("copy:drag"), 2u);
    EXPECT_EQ(Count("copy:end"), 1u);
}

// Each way of hiding is undone before the next is tried, so every null result has a single cause:
// an inactive object, a layer other than the UI one, or a canvas group that lets rays through.
TEST_F(InputEventTest, InactiveAndHiddenElementsAreNotHit) {
    Canvas* c = MakeCanvas("c");
    Image* a = MakeBox(c->gameObject(), "a", {0, 0}, {100, 100}, Color(1, 0, 0, 1));
    a->gameObject()->AddComponent<Recorder>();
    a->gameObject()->SetActive(false);
    EXPECT_EQ(EventSystem::Current().RaycastTop({320, 200}), nullptr);
    a->gameObject()->SetActive(true);
    EXPECT_EQ(EventSystem::Current().RaycastTop({320, 200}), a->gameObject());
    c->gameObject()->SetLayerRecursively(LAYER_DEFAULT);
    EXPECT_EQ(EventSystem::Current().RaycastTop({320, 200}), nullptr);
    c->gameObject()->SetLayerRecursively(LAYER_UI);
    c->gameObject()->AddComponent<CanvasGroup>()->blocksRaycasts = false;
    EXPECT_EQ(EventSystem::Current().RaycastTop({320, 200}), nullptr);
}

}  // namespace

#include <SDL.h>

namespace {
// The screen is 400 high and the engine counts y from the bottom, so SDL's 50 becomes 350, the
// middle of a box that spans 300 to 400.
TEST_F(InputEventTest, SdlMouseAndTouchBecomePointerEvents) {
    Canvas* c = MakeCanvas("c");
    Image* top = MakeBox(c->gameObject(), "top", {0, 150}, {100, 100}, Color(1, 0, 0, 1));  // near the top of the screen
    top->gameObject()->AddComponent<Recorder>();
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 320;
    e.button.y = 50;  // SDL counts from the top
    Input::HandleSdlEvent(&e);
    // The same event is reused with its button and position unchanged, so the release falls on the
    // pressed spot.
    e.type = SDL_MOUSEBUTTONUP;
    Input::HandleSdlEvent(&e);
    Frames(1);
    EXPECT_EQ(Count("top:click"), 1u);
    EXPECT_EQ(Input::mousePosition(), Vector2(320, 350));
    // A finger: normalised coordinates.
    SDL_Event f{};
    f.type = SDL_FINGERDOWN;
    f.tfinger.fingerId = 3;
    // A finger's position is a share of the screen: 0.125 of 400 is again 50 from the top, the
    // same spot as the mouse click.
    f.tfinger.x = 0.5f;
    f.tfinger.y = 0.125f;
    Input::HandleSdlEvent(&f);
    // The touch count changes as soon as the event is handled, before a frame runs.
    EXPECT_EQ(Input::touchCount(), 1);
    f.type = SDL_FINGERUP;
    Input::HandleSdlEvent(&f);
    Frames(1);
    EXPECT_EQ(Count("top:click"), 2u);
    EXPECT_EQ(Input::touchCount(), 0);
    // Text typed goes to the selected element only.
    SDL_Event t{};
    t.type = SDL_TEXTINPUT;
    std::snprintf(t.text.text, sizeof(t.text.text), "%s", "好");
    Input::HandleSdlEvent(&t);
    Frames(1);  // nothing selected: dropped without harm
}
}  // namespace

namespace {
TEST_F(InputEventTest, BackgroundEventsReportTheApplicationPausingOncePerChange) {
    std::vector<bool> heard;
    auto listener = Delegate<void(bool)>::Keyed(&heard, 1, [&](bool p) { heard.push_back(p); });
    Input::onApplicationPause().Add(listener);
    SDL_Event e{};
    // Minimising a desktop window is no pause: the app keeps running (and sending).
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_MINIMIZED;
    Input::HandleSdlEvent(&e);
    EXPECT_TRUE(heard.empty());
    // The sequence holds a doubled background event and a doubled foreground event. A repeat of
    // the current state is not reported, so six events give four calls.
    for (auto type : {SDL_APP_WILLENTERBACKGROUND, SDL_APP_WILLENTERBACKGROUND, SDL_APP_DIDENTERFOREGROUND,
                      SDL_APP_WILLENTERBACKGROUND, SDL_APP_DIDENTERFOREGROUND, SDL_APP_DIDENTERFOREGROUND}) {
        e.type = type;
        Input::HandleSdlEvent(&e);
    }
    // The listener refers to a local vector and the callback list is global, so it has to come off
    // before the test ends.
    Input::onApplicationPause().Remove(listener);
    EXPECT_EQ(heard, (std::vector<bool>{true, false, true, false}));
    EXPECT_FALSE(Input::applicationPaused());
}
}  // namespace

namespace {
// A handler that switches its own canvas (the only one) off, and maybe on again, while the event
// system is still delivering the gesture: the pointer state must survive it.
class CanvasFlipper : public Recorder {
public:
    GameObject* canvasGo = nullptr;
    // The first picks the press or the click as the moment to flip, never both; the second says
    // whether the canvas comes back at once.
    bool onDown = false, reenable = true;
    void Flip() {
        canvasGo->SetActive(false);
        if (reenable) canvasGo->SetActive(true);
    }
    void OnPointerDown(PointerEventData& e) override {
        // Recorded before the flip, so the event is counted even when the canvas then goes off for
        // good.
        Recorder::OnPointerDown(e);
        if (onDown) Flip();
    }
    void OnPointerClick(PointerEventData& e) override {
        Recorder::OnPointerClick(e);
        if (!onDown) Flip();
    }
};

TEST_F(InputEventTest, AHandlerSwitchingTheLastCanvasOffLeavesTheEventSystemSound) {
    struct Case {
        bool onDown, reenable;
        size_t downs, clicks;
    };
    const Case cases[] = {
        {false, true, 2, 2},  // off and on again in the click: both taps count
        {true, true, 2, 2},   // off and on again in the press
        {false, false, 1, 1}, // off for good in the click: the second tap finds no UI
        {true, false, 1, 0},  // off for good in the press: no click, nothing left pressed
    };
    Canvas* c = MakeCanvas("c");
    Image* a = MakeBox(c->gameObject(), "a", {0, 0}, {100, 100}, Color(1, 0, 0, 1));
    auto* f = a->gameObject()->AddComponent<CanvasFlipper>();
    f->canvasGo = c->gameObject();
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << "onDown " << k.onDown << " reenable " << k.reenable);
        log.clear();
        // The cases share one canvas, and the last two leave it off, so it is switched on again
        // first.
        c->gameObject()->SetActive(true);
        f->onDown = k.onDown;
        f->reenable = k.reenable;
        Input::InjectPointerDown({320, 200});
        Input::InjectPointerUp({320, 200});
        Input::InjectPointerDown({320, 200});  // a second tap in the same frame
        Input::InjectPointerUp({320, 200});
        Frames(1);
        EXPECT_EQ(Count("a:down"), k.downs);
        EXPECT_EQ(Count("a:click"), k.clicks);
        // Must hold even when the canvas vanished between press and release; data left behind
        // would keep the pointer pressed for later taps.
        EXPECT_EQ(EventSystem::Current().GetPointerData(0), nullptr) << "every touch was released";
    }
    // The event system still answers the next tap.
    c->gameObject()->SetActive(true);
    // The last case switched the canvas off in the press, so the flipper goes back to its harmless
    // setting for this tap.
    f->onDown = false;
    f->reenable = true;
    log.clear();
    Input::InjectPointerDown({320, 200});
    Input::InjectPointerUp({320, 200});
    Frames(1);
    EXPECT_EQ(Count("a:click"), 1u);
}
TEST_F(InputEventTest, ClicksArriveAfterALoopResetWithoutASceneReset) {
    Canvas* view = MakeCanvas("view", 100);
    MakeBox(view->gameObject(), "a", {0, 0}, {100, 100}, Color(0, 1, 0, 1))->gameObject()->AddComponent<Recorder>();
    Frames(1);
    // No canvas or component is created after this, so the click has to arrive without a new one
    // setting up the input again.
    FrameLoop::Main().Reset();  // the view stays in the scene
    Input::InjectPointerDown({320, 200});
    Input::InjectPointerUp({320, 200});
    Frames(1);
    EXPECT_EQ(Count("a:click"), 1u);
}

}  // namespace
