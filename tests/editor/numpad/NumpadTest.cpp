// The shared keypad from its packaged layout, opened from a plain element as the tapped field.
#include "editor/numpad/Numpad.h"

#include <optional>

#include "platform/engine/input/Input.h"
#include "platform/engine/ui/Button.h"
#include "program/BlockParameterModel.h"
#include "program/InstructionItemType.h"
#include "support/LogCapture.h"
#include "ui/ViewTestEnv.h"

namespace {

using editor::numpad::Numpad;
using editor::numpad::NumpadType;

// Drives a Numpad directly, with a plain box as the tapped field, and records its value-changed
// and completion calls in two vectors. Press calls the click handlers at once, while Tap and the
// injected keyboard input go through the input system and need frames to take effect. Two tables
// fix how keys shape the text and what closing hands back; the other tests cover the range label,
// label widths, the life of the field, key sizes, placement and reference pictures. The pad is
// often opened again without being closed, so each opening must replace the state of the one
// before.
class NumpadTest : public bbtest::ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        engine::Canvas* screen = MakeCanvas("Workspace");
        field = MakeBox(screen->gameObject(), "Field", {0, 0}, {120, 48}, {1, 0.62f, 0.1f, 1})->gameObject();
        // No parent is given here; the editor screen test further down makes the pad again under a
        // canvas.
        pad = Numpad::Create(nullptr);
        ASSERT_NE(pad, nullptr);
    }
    void Open(NumpadType type, const std::string& text) {
        // Both callbacks capture the fixture, and each call adds the full text, not the single
        // key.
        pad->Show(type, field, text, [this](const std::string& t) { changes.push_back(t); },
                  [this](const std::string& t) { completions.push_back(t); });
    }
    // '0'..'9' digits, '.' point, '-' minus, 'C' clear.
    void Press(const std::string& keys) {
        // No pointer, hit test or frame is involved, so tests of a switched-off or covered key use
        // Tap instead.
        for (char k : keys) {
            if (k >= '0' && k <= '9') pad->ClickNumButtonHandler(k - '0');
            else if (k == '.') pad->ClickPointButtonHandler();
            else if (k == '-') pad->ClickMinusButtonHandler();
            else if (k == 'C') pad->ClickClearButtonHandler();
        }
    }
    // A child's tap on an element's centre: down and up on the next frames.
    void Tap(engine::Vector2 p) {
        engine::Input::InjectPointerDown(p);
        Frames(1);
        engine::Input::InjectPointerUp(p);
        Frames(1);
    }
    void Tap(engine::Button* key) {
        ASSERT_NE(key, nullptr);
        engine::Rect r = key->GetComponent<engine::RectTransform>()->worldRect();
        Tap(engine::Vector2{r.x + r.width / 2, r.y + r.height / 2});
    }
    // Read it after an opening, because the panel is placed according to the field it is opened
    // for.
    engine::Rect PanelRect() { return pad->panel->worldRect(); }

    engine::GameObject* field = nullptr;
    Numpad* pad = nullptr;
    // Never cleared within a test, so after a second opening the expected lists still begin with
    // the first one's entries.
    std::vector<std::string> changes, completions;
};

// `changes` counts callbacks, not keys: "0" with "5.2" gives three, "5." with ".." gives none, and
// "0" with "0" gives one although the text stays the same.
struct KeyCase {
    NumpadType type;
    const char* start;
    const char* keys;
    const char* text;     // the text afterwards
    int changes;          // value-changed calls
    const char* log;      // a line that must be logged, or ""
};
// GoogleTest finds PrintTo through the argument's type and uses it to show the case in its output.
void PrintTo(const KeyCase& c, std::ostream* os) {
    *os << (c.type == NumpadType::Float ? "decimal " : "integer ") << '"' << c.start << "\" + " << c.keys;
}

class NumpadKeyTable : public NumpadTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(NumpadKeyTable, ShapesTheText) {
    const KeyCase& c = GetParam();
    Open(c.type, c.start);
    // Capturing starts after the opening, so only lines logged by the key presses count.
    bbtest::LogCapture cap;
    Press(c.keys);
    EXPECT_EQ(pad->text(), c.text);
    EXPECT_EQ(pad->inputNumberText->text(), c.text);
    // This has to be an ASSERT: back() below needs at least one entry.
    ASSERT_EQ(static_cast<int>(changes.size()), c.changes);
    if (c.changes > 0) {
        EXPECT_EQ(changes.back(), c.text);
    }
    if (*c.log) {
        EXPECT_TRUE(cap.Contains(c.log)) << cap.Joined();
    } else {
        // A case without a log line also proves that the length limit did not step in.
        EXPECT_FALSE(cap.Contains("[Text length")) << cap.Joined();
    }
}

// Short names for the two modes, shared by this table and the closing table below.
constexpr NumpadType F = NumpadType::Float, I = NumpadType::Int;
// Decimal text stops at seven characters, point included: "123456" still takes a point, "1234567"
// does not. A fourth decimal is refused, so "5.123" stays. Integer text has no such limit but must
// fit 32 bits: "2147483647" with another 0 is refused without a callback, while flipping
// "-2147483648" keeps the text, as 2147483648 does not fit, and still reports once. In both modes
// a lone "0" is replaced by the next digit or by the minus sign.
INSTANTIATE_TEST_SUITE_P(
    Keys, NumpadKeyTable,
    ::testing::Values(
        // decimal
        KeyCase{F, "0", "5", "5", 1, ""}, KeyCase{F, " 0 ", "5", "5", 1, ""}, KeyCase{F, "0", "5.", "5.", 2, ""},
        KeyCase{F, "0", "5.2", "5.2", 3, ""}, KeyCase{F, "5.123", "4", "5.123", 0, ""},
        KeyCase{F, "5.", "..", "5.", 0, ""}, KeyCase{F, "123456", ".", "123456.", 1, ""},
        KeyCase{F, "123456.", "1", "123456.", 0, "[Text length is 8, greater than 7,  so return]"},
        KeyCase{F, "1234567", ".", "1234567", 0, "[Text length is 7 >= 7,  so return]"},
        KeyCase{F, "1234567", "8", "1234567", 0, "[Text length is 8, greater than 7,  so return]"},
        KeyCase{F, "-", "5", "-5", 1, ""}, KeyCase{F, "-", ".5", "-.", 1, ""},
        KeyCase{F, "12", "-", "-12", 1, ""}, KeyCase{F, "-12", "-", "12", 1, ""}, KeyCase{F, "0", "-", "-", 1, ""},
        KeyCase{F, "2.5", "-", "-2.5", 1, ""}, KeyCase{F, "5.2", "C", "0", 1, ""},
        // integer
        KeyCase{I, "2147483647", "0", "2147483647", 0, ""}, KeyCase{I, "0", "0", "0", 1, ""},
        KeyCase{I, "0", "5", "5", 1, ""}, KeyCase{I, "-", "5", "-5", 1, ""},
        KeyCase{I, "1234567", "89", "123456789", 2, ""}, KeyCase{I, "12", "-", "-12", 1, ""},
        KeyCase{I, "-12", "-", "12", 1, ""}, KeyCase{I, "0", "-", "-", 1, ""}, KeyCase{I, "7", ".", "7", 0, ""},
        KeyCase{I, "-2147483648", "-", "-2147483648", 1, ""}, KeyCase{I, "42", "C", "0", 1, ""}));

struct CloseCase {
    NumpadType type;
    const char* start;
    const char* keys;
    std::optional<std::string> completion;  // none: no completion call
};
void PrintTo(const CloseCase& c, std::ostream* os) { *os << '"' << c.start << "\" + " << c.keys; }

class NumpadCloseTable : public NumpadTest, public ::testing::WithParamInterface<CloseCase> {};

// Closing goes through Hide() here; the done key, outside taps and the keyboard have their own
// tests. A closed pad must hold no text.
TEST_P(NumpadCloseTable, CompletesOnceWithANumberOrNothing) {
    const CloseCase& c = GetParam();
    Open(c.type, c.start);
    Press(c.keys);
    pad->Hide();
    if (c.completion) {
        // Exactly one call is required before the first entry is read.
        ASSERT_EQ(completions.size(), 1u);
        EXPECT_EQ(completions[0], *c.completion);
    } else {
        // The streamed message is evaluated only on failure, when the vector has an entry, so
        // reading completions[0] is in order.
        EXPECT_TRUE(completions.empty()) << completions[0];
    }
    EXPECT_FALSE(pad->IsShown());
    EXPECT_EQ(pad->text(), "");
    pad->Hide();  // the callbacks went with the first close
    EXPECT_LE(completions.size(), 1u);
}

// In decimal mode the text is tidied as a number: "5." completes as "5" and "0.50" as "0.5". After
// "C-" the text is a lone "-", so the opening value 2.5 comes back. If the opening text was no
// number either, as with "" or "oops", there is no completion call at all.
INSTANTIATE_TEST_SUITE_P(
    Close, NumpadCloseTable,
    ::testing::Values(CloseCase{F, "0", "5.", "5"}, CloseCase{F, "", "", std::nullopt},
                      CloseCase{F, "0.5", "0", "0.5"}, CloseCase{F, "3", "", "3"},
                      // not a number yet: the field gets the value it was opened with
                      CloseCase{F, "2.5", "C-", "2.5"}, CloseCase{F, "1", "C-.", "1"},
                      CloseCase{F, "", ".", std::nullopt}, CloseCase{F, "oops", "C-", std::nullopt},
                      // integer mode hands the text on as it stands; the block checks it
                      CloseCase{I, "0", "-", "-"}, CloseCase{I, "0", "12", "12"}));

TEST_F(NumpadTest, RangeLabelFollowsTheOpeningForm) {
    auto move = program::BlockParameterModel::Create(static_cast<int32_t>(program::InstructionItemType::MoveInstructionItem));
    ASSERT_NE(move, nullptr);
    // A reference into the model, so `move` must stay alive while `speed` is used.
    const auto& speed = move->numberFields().at(move->FindNumberField("speed"));
    // The range is optional and is dereferenced below, so its presence is asserted first.
    ASSERT_TRUE(speed.range);
    pad->Show(NumpadType::Int, field, speed.text, *speed.range, {}, {});
    EXPECT_TRUE(pad->inputRangeText->gameObject()->activeSelf());
    EXPECT_EQ(pad->inputRangeText->text(), "Enter a number from 0 to 60");

    pad->Show(NumpadType::Int, field, "3", program::IntRange(1, 5), program::IntRange(10, 20), {}, {});
    EXPECT_EQ(pad->inputRangeText->text(), "Enter 1 to 5, or 10 to 20");
    pad->ShowAlgorithm(NumpadType::Float, field, "0", {}, {});
    EXPECT_TRUE(pad->inputRangeText->gameObject()->activeSelf());
    EXPECT_EQ(pad->inputRangeText->text(), "Enter any number");
    // The opening before this one switched the label on; a plain opening has to switch it off
    // again.
    pad->Show(NumpadType::Float, field, "1", {}, {});
    EXPECT_FALSE(pad->inputRangeText->gameObject()->activeSelf());

    lang->SetLanguage("ChineseSimplified");
    // The same pad is used after the language change: the range text is built at each opening, so
    // it follows without making the pad again.
    pad->Show(NumpadType::Int, field, "50", *speed.range, {}, {});
    EXPECT_EQ(pad->inputRangeText->text(), "请输入 0 到 60 之间的数");
}

TEST_F(NumpadTest, LongestLabelsFitTheirBoxes) {
    for (const char* language : {"English", "ChineseSimplified", "ChineseTraditional"}) {
        lang->SetLanguage(language);
        engine::GameObject::DestroyImmediate(pad->gameObject());
        pad = Numpad::Create(nullptr);
        ASSERT_NE(pad, nullptr);
        for (engine::Button* key : {pad->clearButton, pad->doneButton}) {
            engine::Text* label = key->label.get();
            ASSERT_NE(label, nullptr);
            // preferredWidth is the room the text asks for; more than the box's width would mean
            // it does not fit.
            EXPECT_LE(label->preferredWidth(), label->GetComponent<engine::RectTransform>()->rect().width)
                << language << ": " << label->text();
        }
        // The repeat count's range, and the longest text an integer can show.
        pad->Show(NumpadType::Int, field, "-2147483648", program::IntRange(0, 2147483647), {}, {});
        // The box width is read once and serves for the two-range text below as well.
        const float labelWidth = pad->inputRangeText->GetComponent<engine::RectTransform>()->rect().width;
        EXPECT_LE(pad->inputRangeText->preferredWidth(), labelWidth) << language;
        pad->Show(NumpadType::Int, field, "1", program::IntRange(1, 60), program::IntRange(100, 3600), {}, {});
        EXPECT_LE(pad->inputRangeText->preferredWidth(), labelWidth) << language;
        // The lowest 32-bit value has eleven characters, one more than the highest.
        pad->Show(NumpadType::Int, field, "-2147483648", {}, {});
        EXPECT_LE(pad->inputNumberText->preferredWidth(),
                  pad->inputNumberText->GetComponent<engine::RectTransform>()->rect().width);
    }
}

TEST_F(NumpadTest, WaitTimeDisablesMinusForThatOpeningOnly) {
    Open(NumpadType::Float, "1");
    // This must follow the opening, because each opening switches minus on again, as the second
    // half checks.
    pad->SetMinusButtonEnable(false);
    Frames(1);
    Tap(pad->minusButton);
    // The typed minus must be ignored just like the tapped key; both routes are tried before the
    // text is checked.
    engine::Input::InjectText("-");
    Frames(1);
    EXPECT_EQ(pad->text(), "1");
    EXPECT_TRUE(changes.empty());
    Tap(pad->doneButton);
    ASSERT_EQ(completions, std::vector<std::string>{"1"});

    Open(NumpadType::Int, "4");
    EXPECT_TRUE(pad->minusButtonEnabled());
    Frames(1);
    Tap(pad->minusButton);
    EXPECT_EQ(pad->text(), "-4");
}

TEST_F(NumpadTest, ChildTypesWithTapsAndClosesWithDoneOrOutside) {
    Open(NumpadType::Float, "0");
    Frames(1);
    for (int d : {1, 2}) Tap(pad->numButtons.at(d));
    Tap(pad->pointButton);
    Tap(pad->numButtons.at(5));
    EXPECT_EQ(changes, (std::vector<std::string>{"1", "12", "12.", "12.5"}));
    // A tap on the panel between the keys changes nothing.
    engine::Rect p = PanelRect();
    // This point lies 4 px inside the panel's left edge at half height. It must not count as a tap
    // outside, which would close the pad.
    Tap(engine::Vector2{p.x + 4, p.y + p.height / 2});
    EXPECT_TRUE(pad->IsShown());
    Tap(pad->doneButton);
    EXPECT_EQ(completions, std::vector<std::string>{"12.5"});
    EXPECT_FALSE(pad->IsShown());

    Open(NumpadType::Int, "7");
    Frames(1);
    Tap(pad->clearButton);
    Tap(pad->numButtons.at(9));
    // A tap outside completes with the typed text instead of dropping it: 7 is cleared to 0, 9
    // replaces it, and "9" is delivered.
    Tap(engine::Vector2{5, 5});  // outside the panel
    EXPECT_EQ(completions, (std::vector<std::string>{"12.5", "9"}));
    EXPECT_FALSE(pad->IsShown());
}

TEST_F(NumpadTest, DesktopKeyboardTypesAndEnterCloses) {
    Open(NumpadType::Float, "0");
    Frames(1);
    // The x is ignored, leaving "3.75"; Backspace makes it "3.7" and the minus sign "-3.7".
    engine::Input::InjectText("3.75x");
    engine::Input::InjectKey(engine::KeyCode::Backspace);
    engine::Input::InjectText("-");
    Frames(1);
    EXPECT_EQ(pad->text(), "-3.7");
    // Keys still reach the keypad after a tap on one of its keys.
    Tap(pad->numButtons.at(1));
    engine::Input::InjectText("9");
    engine::Input::InjectKey(engine::KeyCode::Return);
    Frames(1);
    // The tapped 1 and the typed 9 extend the same text: "-3.7", "-3.71", "-3.719".
    EXPECT_EQ(completions, std::vector<std::string>{"-3.719"});
    EXPECT_FALSE(pad->IsShown());

    // Backspace down to nothing leaves "0"; Escape closes as well.
    Open(NumpadType::Int, "5");
    Frames(1);
    engine::Input::InjectKey(engine::KeyCode::Backspace);
    // The first Backspace turns "5" into "0", and this one must leave it there. Escape then
    // completes with "0"; it does not bring back the 5.
    engine::Input::InjectKey(engine::KeyCode::Backspace);
    engine::Input::InjectKey(engine::KeyCode::Escape);
    Frames(1);
    EXPECT_EQ(completions.back(), "0");
}

TEST_F(NumpadTest, FieldDestroyedWhileOpenHearsNothingMore) {
    Open(NumpadType::Int, "1");
    Press("2");
    // The field goes while its callbacks are still set. The 3 and the closing must then reach
    // neither of them, so "12" stays the last change.
    engine::GameObject::DestroyImmediate(field);
    Press("3");
    pad->Hide();
    EXPECT_EQ(changes, std::vector<std::string>{"12"});
    EXPECT_TRUE(completions.empty());
    EXPECT_FALSE(pad->IsShown());
    // A keypad opened without a field works as before.
    pad->Show(NumpadType::Int, nullptr, "4", {}, [this](const std::string& t) { completions.push_back(t); });
    pad->Hide();
    EXPECT_EQ(completions, std::vector<std::string>{"4"});
}

TEST_F(NumpadTest, KeysAreFingerSized) {
    Open(NumpadType::Float, "0");
    Frames(1);
    // A copy, so adding the other four keys leaves the pad's own list of ten alone.
    std::vector<engine::Button*> keys(pad->numButtons);
    keys.insert(keys.end(), {pad->clearButton, pad->minusButton, pad->pointButton, pad->doneButton});
    ASSERT_EQ(keys.size(), 14u);
    for (engine::Button* k : keys) {
        ASSERT_NE(k, nullptr);
        engine::Rect r = k->GetComponent<engine::RectTransform>()->worldRect();
        EXPECT_GE(r.width, 48.f) << k->gameObject()->name();
        EXPECT_GE(r.height, 48.f) << k->gameObject()->name();
    }
}

TEST_F(NumpadTest, InsideTheEditorScreenItDrawsAndTakesTapsOverTheBlocks) {
    // The editor screen: a scaled view whose blocks are added after the keypad was made.
    auto* screen = engine::RectTransform::Create("EditorScreen");
    screen->SetAnchors({0, 0}, {1, 1});
    // Anchors from 0 to 1 with no extra size stretch the screen over its whole parent.
    screen->SetSizeDelta({0, 0});
    screen->gameObject()->AddComponent<engine::Canvas>()->worldCamera = camera;
    screen->gameObject()->AddComponent<engine::CanvasScaler>();
    // The fixture's own pad goes first, so that only the one inside the screen is left to take the
    // tap.
    engine::GameObject::DestroyImmediate(pad->gameObject());
    pad = Numpad::Create(screen->gameObject());
    ASSERT_NE(pad, nullptr);
    // This box covers the whole screen and is added after the pad, so plain sibling order would
    // put it on top and let it take the tap.
    MakeBox(screen->gameObject(), "BlockOnTop", {0, 0}, {1280, 800}, {1, 0.62f, 0.1f, 1});
    Open(NumpadType::Int, "0");
    Frames(1);
    engine::Rect k = pad->numButtons.at(3)->GetComponent<engine::RectTransform>()->worldRect();
    // On the 640x400 screen the scale is 640 / 1280 = 0.5; applied twice it would leave keys of
    // about 24 px.
    EXPECT_NEAR(k.width, 48.f, 0.5f);  // the screen's 1280x800 scaling, not a second one
    Tap(pad->numButtons.at(3));
    EXPECT_EQ(changes, std::vector<std::string>{"3"});
}

struct PlaceCase {
    const char* name;
    engine::Vector2 field;  // centre of the 120x48 field, screen pixels
    engine::Vector2 panel;  // expected centre of the panel
};
void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }

class NumpadPlacement : public NumpadTest, public ::testing::WithParamInterface<PlaceCase> {};

// The panel is 228x293 px on the 640x400 screen; h = 293 / 2 + 48 / 2 = 170.5.
TEST_P(NumpadPlacement, SitsNextToTheField) {
    const PlaceCase& c = GetParam();
    // The field has to move before the opening, since that is when the panel takes its place.
    field->GetComponent<engine::RectTransform>()->SetPosition({c.field.x, c.field.y, 0});
    Open(NumpadType::Int, "1");
    engine::Rect p = PanelRect();
    EXPECT_NEAR(p.x + p.width / 2, c.panel.x, 0.5f);
    EXPECT_NEAR(p.y + p.height / 2, c.panel.y, 0.5f);
}

// The middle of the screen is at y = 200. A field at 320 gets the panel below it, 320 - 170.5 =
// 149.5; one at 60 gets it above, 60 + 170.5 = 230.5. Sideways the panel's centre stays half its
// width, 114, from each edge: x = 30 becomes 114, and x = 630 becomes 640 - 114 = 526.
INSTANTIATE_TEST_SUITE_P(Place, NumpadPlacement,
                         ::testing::Values(PlaceCase{"upper_half_below", {320, 320}, {320, 149.5f}},
                                           PlaceCase{"lower_half_above", {300, 0}, {300, 170.5f}},
                                           // kept on the screen
                                           PlaceCase{"top_left_corner", {30, 390}, {114, 219.5f}},
                                           PlaceCase{"lower_right_above", {630, 60}, {526, 230.5f}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Reference pictures: both modes, in English and Simplified Chinese.
struct Shot {
    const char* name;
    const char* language;
    bool decimal;
};
void PrintTo(const Shot& s, std::ostream* os) { *os << s.name; }

class NumpadPicture : public NumpadTest, public ::testing::WithParamInterface<Shot> {};

TEST_P(NumpadPicture, MatchesReference) {
    const Shot& s = GetParam();
    lang->SetLanguage(s.language);
    // The labels were read when the keypad was made: make it again in this language.
    engine::GameObject::DestroyImmediate(pad->gameObject());
    pad = Numpad::Create(nullptr);
    ASSERT_NE(pad, nullptr);
    // A fixed field position puts the panel on the same pixels in each run, which the comparison
    // relies on.
    field->GetComponent<engine::RectTransform>()->SetPosition({170, 330, 0});
    bbtest::LogCapture cap;
    if (s.decimal) {
        pad->ShowAlgorithm(NumpadType::Float, field, "0", {}, {});
        // Both callbacks are empty here, so the pad has to check them before calling: an empty
        // std::function throws.
        Press("-12.5");
    } else {
        auto move = program::BlockParameterModel::Create(static_cast<int32_t>(program::InstructionItemType::MoveInstructionItem));
        pad->Show(NumpadType::Int, field, "50", *move->numberFields().at(0).range, {}, {});
    }
    Frames(3);
    // The capture began after the pad was made, so this covers the opening, the typing and the
    // frames, not the creation.
    for (const auto& line : cap.PlainLines()) EXPECT_EQ(line.find("[["), std::string::npos) << line;
    renderer->Render();
    // An empty result means the picture matches; otherwise the returned text appears in the
    // failure.
    EXPECT_EQ(bbtest::CompareWithReference(*renderer, s.name, 0.01), "");
}

// The names become part of the test names, so they must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Pictures, NumpadPicture,
                         ::testing::Values(Shot{"numpad_decimal_en", "English", true},
                                           Shot{"numpad_decimal_zh", "ChineseSimplified", true},
                                           Shot{"numpad_integer_en", "English", false},
                                           Shot{"numpad_integer_zh", "ChineseSimplified", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
