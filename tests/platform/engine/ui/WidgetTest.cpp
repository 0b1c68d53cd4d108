/*
 * Drives the widgets through injected pointer, key and text input, as a user would, and checks
 * their values, events and looks. Input is queued and takes effect when a frame runs, so Tap and
 * Drag run frames themselves and other input is followed by Frames or Advance before anything is
 * checked. Each test gets a canvas from the fixture and places its widgets there by world
 * position. Colours are compared with the style sheet instead of fixed numbers, and the last test
 * compares a rendered picture of the widgets with a stored reference.
 */
#include <gtest/gtest.h>

#include "support/UiTestSupport.h"
#include "platform/engine/input/EventSystem.h"
#include "platform/engine/input/Input.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Dropdown.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/LongPressTrigger.h"
#include "platform/engine/ui/ScrollRect.h"
#include "platform/engine/ui/Slider.h"
#include "platform/engine/ui/Toggle.h"
#include "platform/engine/ui/UiStyle.h"

using namespace engine;

namespace {

class WidgetTest : public bbtest::UiTest {
protected:
    // Runs before each test. The base part goes first because MakeCanvas belongs to it, and the
    // style sheet is reloaded before any widget is created.
    void SetUp() override {
        UiTest::SetUp();
        UiStyle::Reload();
        canvas = MakeCanvas("view");
    }
    static Vector2 Center(Component* c) { return c->GetComponent<RectTransform>()->worldRect().center(); }
    // Press and release arrive in the same frame and still count as one click.
    void Tap(Vector2 p) {
        Input::InjectPointerDown(p);
        Input::InjectPointerUp(p);
        Frames(1);
    }
    // The press gets a frame of its own, then the pointer moves in equal parts, one per frame.
    // From 100 to 300 in 4 steps it passes 150, 200 and 250 and reaches 300 before the release.
    // The cast keeps i / steps from being cut to a whole number.
    void Drag(Vector2 from, Vector2 to, int steps = 5) {
        Input::InjectPointerDown(from);
        Frames(1);
        for (int i = 1; i <= steps; ++i) {
            Input::InjectPointerMove(from + (to - from) * (static_cast<float>(i) / steps));
            Frames(1);
        }
        Input::InjectPointerUp(to);
        Frames(1);
    }
    Canvas* canvas = nullptr;
};

TEST_F(WidgetTest, ButtonClicksOnlyWhileInteractable) {
    Button* b = Button::Create(canvas->gameObject(), "ok", "好的 OK");
    int clicks = 0, presses = 0;
    b->onClick.Add([&] { ++clicks; });
    b->onPress.Add([&] { ++presses; });
    EXPECT_GE(b->rectTransform()->rect().height, 48) << "large touch target";
    Tap(Center(b));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(presses, 1);
    b->SetInteractable(false);
    Tap(Center(b));
    EXPECT_EQ(clicks, 1);
    b->SetInteractable(true);
    // The button's own flag is on again here, so the group on its ancestor is the one thing that
    // blocks the click. Setting the group's flag back is enough; nothing is called on the button.
    auto* group = canvas->gameObject()->AddComponent<CanvasGroup>();
    group->interactable = false;
    Tap(Center(b));
    EXPECT_EQ(clicks, 1) << "a group above switches interaction off";
    group->interactable = true;
    Tap(Center(b));
    EXPECT_EQ(clicks, 2);
    // Colours come from the style sheet.
    EXPECT_EQ(b->targetGraphic->color(), UiStyle::GetColor("button.normal"));
    // The pointer is held down without a release so that the pressed colour can be read, then let
    // go to leave no press open.
    Input::InjectPointerDown(Center(b));
    Frames(1);
    EXPECT_EQ(b->targetGraphic->color(), UiStyle::GetColor("button.pressed"));
    Input::InjectPointerUp(Center(b));
    Frames(1);
}

// A widget looks up its interaction groups only when one changed, yet shows each change: a group's
// flag, a group added or removed, and the widget moved out from under a group.
TEST_F(WidgetTest, ButtonShowsTheDisabledLookOfTheGroupsAboveIt) {
    auto* panel = GameObject::Create("panel", canvas->gameObject());
    panel->AddComponent<RectTransform>();
    Button* b = Button::Create(panel, "ok", "OK");
    Frames(1);
    EXPECT_EQ(b->currentState(), Selectable::State::Normal);
    auto* group = panel->AddComponent<CanvasGroup>();
    group->interactable = false;
    Frames(2);
    EXPECT_EQ(b->targetGraphic->color(), UiStyle::GetColor("button.disabled"));
    group->interactable = true;
    Frames(2);
    EXPECT_EQ(b->targetGraphic->color(), UiStyle::GetColor("button.normal"));
    group->interactable = false;
    Frames(2);
    // The canvas has no group, so the button is free again although the panel's group is still
    // switched off for interaction.
    b->gameObject()->SetParent(canvas->gameObject());
    Frames(2);
    EXPECT_EQ(b->targetGraphic->color(), UiStyle::GetColor("button.normal")) << "out from under the group";
    b->gameObject()->SetParent(panel);
    Frames(2);
    EXPECT_EQ(b->targetGraphic->color(), UiStyle::GetColor("button.disabled"));
    // Its interactable flag is still false, but a disabled component no longer counts.
    group->SetEnabled(false);
    Frames(2);
    EXPECT_EQ(b->targetGraphic->color(), UiStyle::GetColor("button.normal")) << "a switched-off group";
}

// Widgets are looked at only in frames in which a group or the hierarchy changed (then all of
// them), and once when enabled: a quiet frame costs nothing for thousands of placed widgets.
class CountedButton : public Button {
public:
    // Counts calls and then hands on to Button::Update, without which the button would not take on
    // the look of its groups.
    void Update() override {
        ++calls;
        Button::Update();
    }
    // Shared by all instances and kept between tests, so it has to be set to zero before each
    // measurement.
    static inline int calls = 0;
};

TEST_F(WidgetTest, WidgetsAreLookedAtOnlyWhenAGroupOrTheHierarchyChanged) {
    auto* panel = GameObject::Create("panel", canvas->gameObject());
    panel->AddComponent<RectTransform>();
    // Built by hand because Button::Create would make a plain Button. The Image is added before
    // the button; nothing here links the two, yet the checks below read the colour through
    // targetGraphic.
    auto make = [&](const std::string& name) {
        auto* go = GameObject::Create(name, panel);
        go->AddComponent<RectTransform>()->SetSizeDelta({40, 20});
        go->AddComponent<Image>();
        return go->AddComponent<CountedButton>();
    };
    constexpr int n = 500;
    std::vector<CountedButton*> buttons;
    for (int i = 0; i < n; ++i) buttons.push_back(make("b" + std::to_string(i)));
    // Lets the look that each button takes when it is enabled pass before counting starts.
    Frames(2);
    CountedButton::calls = 0;
    Frames(3);
    EXPECT_EQ(CountedButton::calls, 0) << "quiet frames";

    // The flag is cleared before the next frame runs, so one call per button in that frame is
    // enough to show the disabled look.
    panel->AddComponent<CanvasGroup>()->interactable = false;
    Frames(1);
    EXPECT_EQ(CountedButton::calls, n);
    for (auto* b : buttons) ASSERT_EQ(b->targetGraphic->color(), UiStyle::GetColor("button.disabled"));

    CountedButton::calls = 0;
    // Adding a button under the same panel costs one call over two frames, not 501, and the
    // newcomer still picks up the group that was there before it.
    CountedButton* late = make("late");
    Frames(2);
    EXPECT_EQ(CountedButton::calls, 1) << "only the one enabled";
    EXPECT_EQ(late->targetGraphic->color(), UiStyle::GetColor("button.disabled"));
    late->gameObject()->SetActive(false);
    late->gameObject()->SetActive(true);
    // Set to zero after the object was switched off and on, so what counts is the next frame:
    // being enabled again asks for one more look.
    CountedButton::calls = 0;
    Frames(1);
    EXPECT_EQ(CountedButton::calls, 1);
}

TEST_F(WidgetTest, ToggleGroupKeepsOneOn) {
    auto* group = canvas->gameObject()->AddComponent<ToggleGroup>();
    std::vector<Toggle*> t;
    std::vector<std::vector<bool>> changes(3);
    for (int i = 0; i < 3; ++i) {
        // The true passed for i == 0 does not turn that toggle on. Its listener is added
        // afterwards and still records the change to on, which comes when the group starts.
        t.push_back(Toggle::Create(canvas->gameObject(), std::string("t").append(std::to_string(i)), "选项", i == 0, group));
        t[i]->rectTransform()->SetAnchoredPosition({-200.f + 150.f * i, 0});
        // `i` is captured by value because the loop variable changes and then ends, while
        // `changes` lives as long as the test.
        t[i]->onValueChanged.Add([&changes, i](bool on) { changes[i].push_back(on); });
    }
    Frames(1);  // the group turns the first on at start
    EXPECT_TRUE(t[0]->isOn());
    Tap(Center(t[2]));
    EXPECT_FALSE(t[0]->isOn());
    EXPECT_TRUE(t[2]->isOn());
    EXPECT_EQ(changes[2], std::vector<bool>{true});
    // First switched on by the group, then off when the third was tapped: two events, although it
    // was not tapped itself.
    EXPECT_EQ(changes[0], (std::vector<bool>{true, false}));
    Tap(Center(t[2]));
    EXPECT_TRUE(t[2]->isOn()) << "tapping the one that is on keeps it on";
    EXPECT_EQ(changes[2].size(), 1u);
    EXPECT_EQ(group->ActiveToggles().size(), 1u);
    // With this set, a tap on the toggle that is on may leave the group with none on.
    group->allowSwitchOff = true;
    Tap(Center(t[2]));
    EXPECT_FALSE(group->AnyTogglesOn());
    // A toggle on its own just flips, and its check mark fades in over the style's time.
    Toggle* solo = Toggle::Create(canvas->gameObject(), "solo", "", false);
    solo->rectTransform()->SetAnchoredPosition({0, -120});
    Tap(Center(solo));
    EXPECT_TRUE(solo->isOn());
    // Gives the fade time to finish before the alpha is read.
    Frames(10);
    EXPECT_NEAR(solo->graphic->color().a, 1.f, 1e-4);
}

TEST_F(WidgetTest, DropdownPickingTheThirdEntryRaisesOneChange) {
    Dropdown* d = Dropdown::Create(canvas->gameObject(), "speed", {"慢 slow", "中 medium", "快 fast", "很快 faster"}, 300);
    d->rectTransform()->SetAnchoredPosition({0, 100});
    std::vector<int> changes;
    d->onValueChanged.Add([&](int v) { changes.push_back(v); });
    EXPECT_EQ(d->captionText->text(), "慢 slow");
    Tap(Center(d));
    ASSERT_TRUE(d->IsExpanded());
    auto items = d->items();
    ASSERT_EQ(items.size(), 4u);
    // The list is drawn over everything else: a later canvas with a high order stays under it.
    Canvas* other = MakeCanvas("popup", 5000);
    // The cover fills the whole 640x400 canvas at order 5000, so the ray would hit it if the list
    // did not stand above it.
    MakeBox(other->gameObject(), "cover", {0, 0}, {640, 400}, Color(1, 0, 0, 1));
    EXPECT_EQ(EventSystem::Current().RaycastTop(Center(items[2])), items[2]->gameObject());
    // Switched off again so that the taps below meet the dropdown alone.
    other->gameObject()->SetActive(false);
    Tap(Center(items[2]));
    EXPECT_EQ(d->value(), 2);
    EXPECT_EQ(changes, std::vector<int>{2});
    EXPECT_EQ(d->captionText->text(), "快 fast");
    Frames(1);
    EXPECT_FALSE(d->IsExpanded());
    // The same entry again: no change event.
    Tap(Center(d));
    // The entries are fetched again because the list has been closed and opened anew since `items`
    // was filled.
    Tap(Center(d->items()[2]));
    EXPECT_EQ(changes.size(), 1u);
    // Tapping the shade closes the list without a change.
    Tap(Center(d));
    ASSERT_TRUE(d->IsExpanded());
    // A point near the lower-left corner, away from the list, where the tap falls on the shade.
    Tap({5, 5});
    Frames(1);
    EXPECT_FALSE(d->IsExpanded());
    EXPECT_EQ(changes.size(), 1u);
    d->SetInteractable(false);
    Tap(Center(d));
    EXPECT_FALSE(d->IsExpanded());
}

TEST_F(WidgetTest, TextInputValidatesTypedAndPastedCharacters) {
    InputField* f = InputField::Create(canvas->gameObject(), "name", 400, "名字");
    // A name of at most 20 characters; '/' becomes '_'.
    int validated = 0;
    // Receives the text as it stands before the character and returns what to insert, or 0 to
    // refuse it. At 19 units the 20th still passes; at 20 the next is refused.
    f->onValidateInput = InputField::ValidateDelegate([&](const std::string& text, int, char32_t c) -> char32_t {
        ++validated;
        if (Utf16Length(Utf8ToUtf32(text)) >= 20) return 0;
        return c == '/' ? U'_' : c;
    });
    std::vector<std::string> values, ended;
    f->onValueChanged.Add([&](const std::string& v) { values.push_back(v); });
    f->onEndEdit.Add([&](const std::string& v) { ended.push_back(v); });
    Tap(Center(f));
    ASSERT_TRUE(f->isFocused());
    // Two events with 3 and 7 characters: `validated` goes up for each character, but the change
    // event comes once per injected text.
    Input::InjectText("机器人");
    Input::InjectText("robot/1");
    Frames(1);
    EXPECT_EQ(f->text(), "机器人robot_1");
    EXPECT_EQ(values.size(), 2u) << "one change per text input event";
    Input::InjectText("abcdefghijk");  // 10 + 11 = 21 characters offered
    Frames(1);
    EXPECT_EQ(Utf16Length(Utf8ToUtf32(f->text())), 20u);
    EXPECT_EQ(f->text(), "机器人robot_1abcdefghij") << "the 21st character is refused";

    // Paste goes through the same check, character by character.
    Input::InjectKey(KeyCode::A, true);
    Input::InjectKey(KeyCode::Backspace);
    Frames(1);
    EXPECT_EQ(f->text(), "");
    // Five characters are offered, but the line break is dropped before the delegate sees it,
    // which leaves four calls.
    Input::SetClipboardText("a/b\nc");
    validated = 0;
    Input::InjectKey(KeyCode::V, true);
    Frames(1);
    EXPECT_EQ(f->text(), "a_bc");
    EXPECT_EQ(validated, 4) << "each pasted character validated; the line break refused before";

    // Caret editing.
    Input::InjectKey(KeyCode::Left);
    Input::InjectKey(KeyCode::Left);
    Input::InjectText("X");
    Input::InjectKey(KeyCode::Delete);
    Frames(1);
    EXPECT_EQ(f->text(), "a_Xc");
    EXPECT_EQ(f->caretPosition(), 3);
    // From the start, two steps to the right with the third argument set select "a_", which the
    // cut moves to the clipboard.
    Input::InjectKey(KeyCode::Home);
    Input::InjectKey(KeyCode::Right, false, true);
    Input::InjectKey(KeyCode::Right, false, true);
    Input::InjectKey(KeyCode::X, true);
    Frames(1);
    EXPECT_EQ(f->text(), "Xc");
    EXPECT_EQ(Input::GetClipboardText(), "a_");
    Input::InjectKey(KeyCode::Return);
    Frames(1);
    EXPECT_FALSE(f->isFocused());
    EXPECT_EQ(ended, std::vector<std::string>{"Xc"});
    // Not focused: typing goes nowhere.
    Input::InjectText("zz");
    Frames(1);
    EXPECT_EQ(f->text(), "Xc");
    // A tap elsewhere ends editing too.
    Tap(Center(f));
    // Ends the edit a second time, and the event comes even though the text did not change.
    Tap({5, 5});
    EXPECT_EQ(ended.size(), 2u);
    // Character limit on its own counts UTF-16 units.
    f->characterLimit = 3;
    f->SetText("ab😀c");
    EXPECT_EQ(f->text(), "ab");
}

TEST_F(WidgetTest, SliderFollowsPressAndDrag) {
    Slider* s = Slider::Create(canvas->gameObject(), "volume", 400);
    std::vector<float> values;
    s->onValueChanged.Add([&](float v) { values.push_back(v); });
    Rect r = s->rectTransform()->worldRect();
    // On a track 400 wide, 100 from the left is 0.25 and 300 is 0.75. The drift of 40 upwards must
    // not matter.
    Drag({r.xMin() + 100, r.center().y}, {r.xMin() + 300, r.center().y + 40}, 4);
    EXPECT_NEAR(s->value(), 0.75f, 1e-3);
    EXPECT_NEAR(values.front(), 0.25f, 1e-3) << "the press itself sets the value";
    EXPECT_GE(values.size(), 3u);
    // Runs 200 past the right end, so without clamping the value would go above 1.
    Drag({r.xMin() + 300, r.center().y}, {r.xMax() + 200, r.center().y});
    EXPECT_EQ(s->value(), 1.f) << "clamped at the end";
    // The fill and the handle follow.
    EXPECT_NEAR(s->handleRect->position().x, r.xMax(), 0.5);
    s->wholeNumbers = true;
    s->maxValue = 10;
    // With whole numbers on and the maximum raised to 10, 3.4 is rounded to 3.
    s->SetValue(3.4f);
    EXPECT_EQ(s->value(), 3.f);
}

TEST_F(WidgetTest, ScrollViewDragMovesContentWithInertia) {
    auto* view = RectTransform::Create("scroll", canvas->gameObject());
    view->SetSizeDelta({300, 200});
    view->gameObject()->AddComponent<Image>()->SetColor(Color(1, 1, 1, 1));
    view->gameObject()->AddComponent<RectMask2D>();
    auto* content = RectTransform::Create("content", view);
    // Anchored to the top edge with its pivot there, so y = 0 shows the top and y grows as the
    // list scrolls. Content of 800 in a view of 200 can move by at most 600.
    content->SetAnchors({0, 1}, {1, 1});
    content->SetPivot({0.5f, 1});
    content->SetSizeDelta({0, 800});
    Button* inside = Button::Create(content->gameObject(), "row", "行 row");
    inside->rectTransform()->SetAnchors({0.5f, 1}, {0.5f, 1});
    inside->rectTransform()->SetAnchoredPosition({0, -60});
    int clicks = 0;
    inside->onClick.Add([&] { ++clicks; });
    auto* sr = view->gameObject()->AddComponent<ScrollRect>();
    sr->content = content;
    sr->horizontal = false;

    Vector2 c = view->worldRect().center();
    Input::InjectPointerDown(c);
    Frames(1);
    // Five moves of 20 each, one per frame; the content must have moved by the same 100.
    for (int i = 1; i <= 5; ++i) {
        Input::InjectPointerMove(c + Vector2(0, 20.f * i));
        Frames(1);
    }
    EXPECT_TRUE(sr->isDragging());
    EXPECT_NEAR(content->anchoredPosition().y, 100, 1e-3) << "content follows the finger";
    Input::InjectPointerUp(c + Vector2(0, 100));
    Frames(1);
    EXPECT_EQ(clicks, 0) << "a drag is not a tap on the row";
    EXPECT_FALSE(sr->isDragging());
    // Released while moving: it glides on, slower and slower, then stops.
    Vector2 p1 = content->anchoredPosition();
    EXPECT_GT(p1.y, 100);
    Frames(1);
    Vector2 p2 = content->anchoredPosition();
    EXPECT_GT(p2.y, p1.y);
    // Compares two frames of the glide: the way from p1 to p2 must be shorter than the way from
    // 100 to p1.
    EXPECT_LT(p2.y - p1.y, p1.y - 100) << "slowing down";
    // Long enough for the glide to end, after which five more frames must leave the position
    // exactly as it is.
    Frames(200);
    Vector2 p3 = content->anchoredPosition();
    Frames(5);
    EXPECT_EQ(content->anchoredPosition(), p3);
    EXPECT_LE(p3.y, 600.f) << "never beyond the end";
    // Clamped at both ends.
    Drag(c, c + Vector2(0, -1000), 5);
    EXPECT_NEAR(content->anchoredPosition().y, 0, 1e-3);
    // The row hidden by the mask is not hit outside the viewport.
    Tap(Center(inside));
    EXPECT_EQ(clicks, 1);
}

TEST_F(WidgetTest, LongPressFiresAtOneSecondNotBefore) {
    Button* b = Button::Create(canvas->gameObject(), "block", "积木");
    auto* lp = b->gameObject()->AddComponent<LongPressTrigger>();
    EXPECT_EQ(lp->durationThreshold, 1.0f);
    int fired = 0;
    lp->onLongPress.Add([&] { ++fired; });
    Vector2 p = Center(b);
    // Released after 0.9 s: nothing.
    Input::InjectPointerDown(p);
    FrameLoop::Main().Advance(0.9);
    EXPECT_EQ(fired, 0);
    Input::InjectPointerUp(p);
    // A further second passes after the release; a timer that was still running would fire here.
    FrameLoop::Main().Advance(1.0);
    EXPECT_EQ(fired, 0);
    // Held: fires at 1.0 s.
    Input::InjectPointerDown(p);
    // The hold is timed from the frame that delivers the press, not from the injection. After this
    // frame 0.96 is still too short, and 0.04 more makes the full second.
    Frames(1);  // delivered
    FrameLoop::Main().Advance(0.96);
    EXPECT_EQ(fired, 0);
    FrameLoop::Main().Advance(0.04);
    EXPECT_EQ(fired, 1);
    Input::InjectPointerUp(p);
    Frames(1);
    // A drag before 1.0 s cancels it.
    Input::InjectPointerDown(p);
    Frames(1);
    // The pointer stays down for 1.5 s after the move, so the count stays at 1 because of the drag
    // and not because of a release.
    Input::InjectPointerMove(p + Vector2(30, 0));
    FrameLoop::Main().Advance(1.5);
    EXPECT_EQ(fired, 1);
    Input::InjectPointerUp(p + Vector2(30, 0));
    Frames(1);
}

TEST_F(WidgetTest, WidgetsOutliveTheElementsTheyPointAt) {
    // Parts a widget refers to may be destroyed on their own (a list rebuilt, a knob removed).
    Toggle* sw = Toggle::Create(canvas->gameObject(), "sw", "开", true);
    InputField* f = InputField::Create(canvas->gameObject(), "f", 300, "");
    auto* view = RectTransform::Create("scroll", canvas->gameObject());
    auto* sr = view->gameObject()->AddComponent<ScrollRect>();
    sr->content = RectTransform::Create("content", view);
    GameObject::Destroy(sw->knob->gameObject());
    GameObject::Destroy(f->GetComponent<RectTransform>()->gameObject()->Find("Caret"));
    GameObject::Destroy(sr->content->gameObject());
    // Runs frames in which the destroyed parts go away while their widgets are still updated.
    Frames(3);
    // These calls would normally move the knob and show the caret, so they must cope without them.
    sw->SetIsOn(true);
    f->ActivateInputField();
    Input::InjectText("ok");
    Frames(3);
    EXPECT_EQ(f->text(), "ok");
    // Both references read as empty once their objects are gone, which lets a widget test them
    // before use.
    EXPECT_FALSE(sw->knob);
    EXPECT_FALSE(sr->content);
}

TEST_F(WidgetTest, AnEmptyOrOddStyleClassFromALayoutFallsBackInsteadOfLooping) {
    // Layouts name the style class; "" makes keys like ".normal".
    for (const char* key : {".normal", ".", "..", "nosuch.normal"})
        EXPECT_EQ(UiStyle::GetColor(key, Color(0.25f, 0.5f, 0.75f, 1)), Color(0.25f, 0.5f, 0.75f, 1)) << key;
    EXPECT_EQ(UiStyle::GetNumber(".radius", 7), 7);
    Button* b = Button::Create(canvas->gameObject(), "b", "OK");
    b->styleClass = "";
    // Off and on again makes the button change its state while the class is empty. That the test
    // comes to its end at all is part of the check.
    b->SetInteractable(false);
    b->SetInteractable(true);
    Frames(1);
    EXPECT_TRUE(b->IsInteractable());
}

TEST_F(WidgetTest, EveryWidgetInItsStatesMatchesReference) {
    // A reference of 1280x800 on the 640x400 canvas gives a scale of 0.5, so the positions below
    // are in units twice as fine as world units.
    auto* cs = canvas->gameObject()->AddComponent<CanvasScaler>();
    cs->referenceResolution = {1280, 800};
    camera->backgroundColor = UiStyle::GetColor("screen.background");
    GameObject* root = canvas->gameObject();
    auto place = [](Component* c, float x, float y) { c->GetComponent<RectTransform>()->SetAnchoredPosition({x, y}); };
    Button* normal = Button::Create(root, "b1", "运行 Run");
    place(normal, -500, 300);
    Button* pressed = Button::Create(root, "b2", "按下 Pressed");
    place(pressed, -250, 300);
    Button* disabled = Button::Create(root, "b3", "禁用 Off");
    place(disabled, 30, 300);
    disabled->SetInteractable(false);
    Button* secondary = Button::Create(root, "b4", "取消 Cancel", "button.secondary");
    place(secondary, 280, 300);
    auto* group = root->AddComponent<ToggleGroup>();
    Toggle* sOn = Toggle::Create(root, "s1", "开 On", true);
    place(sOn, -540, 170);
    // The true passed to Create does not switch the toggle on, so that is done here.
    sOn->SetIsOn(true);
    Toggle* sOff = Toggle::Create(root, "s2", "关 Off", true);
    place(sOff, -260, 170);
    Toggle* c1 = Toggle::Create(root, "c1", "选中", false, group);
    place(c1, 20, 170);
    // Both share one group, so turning this one on leaves c2 as the example of an unselected
    // toggle.
    c1->SetIsOn(true);
    Toggle* c2 = Toggle::Create(root, "c2", "未选", false, group);
    place(c2, 240, 170);
    Dropdown* dd = Dropdown::Create(root, "dd", {"前进 Forward", "后退 Back"}, 300);
    place(dd, -380, 50);
    Dropdown* open = Dropdown::Create(root, "dd2", {"慢 slow", "中 medium", "快 fast"}, 300);
    place(open, 350, 50);
    InputField* empty = InputField::Create(root, "in1", 360, "请输入名字 Name");
    place(empty, -380, -60);
    InputField* typed = InputField::Create(root, "in2", 360, "");
    place(typed, 20, -60);
    typed->SetText("我的程序 my program");
    Slider* sl = Slider::Create(root, "sl", 360);
    place(sl, -380, -160);
    sl->SetValue(0.6f);
    Slider* sl2 = Slider::Create(root, "sl2", 360);
    place(sl2, 20, -160);
    sl2->SetValue(0.2f);
    // The value is set first and the slider disabled afterwards, so the picture shows the disabled
    // look at 0.2.
    sl2->SetInteractable(false);
    auto* fillBg = RectTransform::Create("fill", root);
    fillBg->SetSizeDelta({360, 28});
    fillBg->SetAnchoredPosition({-380, -250});
    auto* fbi = fillBg->gameObject()->AddComponent<Image>();
    fbi->SetColor(UiStyle::GetColor("fillImage.background"));
    fbi->cornerRadius = 12;
    auto* fill = RectTransform::Create("bar", fillBg);
    fill->SetAnchors({0, 0}, {1, 1});
    fill->SetSizeDelta({0, 0});
    auto* fi = fill->gameObject()->AddComponent<Image>();
    fi->SetColor(UiStyle::GetColor("fillImage.fill"));
    fi->type = Image::Type::Filled;
    fi->fillAmount = 0.45f;
    auto* faded = Button::Create(root, "faded", "半透明 50%");
    place(faded, 120, -250);
    faded->gameObject()->AddComponent<CanvasGroup>()->alpha = 0.5f;
    // Lets fades come to rest so that the picture does not depend on how far one has got.
    Frames(12);
    // States: an open list (its shade dims the rest), a held press, a focused field with its caret.
    Tap(Center(open));
    PointerEventData press;
    // Called directly, since the open list's shade now covers the canvas and an injected press
    // would land there and close the list.
    pressed->OnPointerDown(press);
    typed->ActivateInputField();
    Frames(1);
    renderer->Render();
    // An empty string means that the picture matches; otherwise the returned text appears in the
    // failure message.
    EXPECT_EQ(bbtest::CompareWithReference(*renderer, "widgets", 0.02), "");
    EXPECT_EQ(pressed->targetGraphic->color(), UiStyle::GetColor("button.pressed"));
    EXPECT_EQ(disabled->targetGraphic->color(), UiStyle::GetColor("button.disabled"));
}

}  // namespace
