// The sensor result bubble and the tip, opened through the view manager from their layouts.
#include "editor/views/AutoDestroyTipsView.h"
#include "editor/views/SensorResultView.h"
#include "platform/engine/input/Input.h"
#include "platform/engine/ui/Text.h"
#include "support/LogCapture.h"
#include "ui/Localization.h"
#include "ui/ViewTestEnv.h"

namespace {

using editor::views::AutoDestroyTipsView;
using editor::views::SensorResultView;

// Adds a canvas for blocks to the view fixture, so a bubble has something to stand beside. Views
// are opened through their own Open functions and looked up again in `mgr` by path.
class FeedbackViewsTest : public bbtest::ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        workspace = MakeCanvas("Workspace");
    }
    // A 160x60 px block centred at `centre` (screen pixels).
    engine::RectTransform* Block(engine::Vector2 centre) {
        auto* rt = MakeBox(workspace->gameObject(), "Block", {0, 0}, {160, 60}, {1, 0.62f, 0.1f, 1})
                       ->GetComponent<engine::RectTransform>();
        rt->SetPosition({centre.x, centre.y, 0});
        return rt;
    }
    // The scaled clock, advanced in 0.02 s frames.
    void Advance(double seconds) { Frames(static_cast<int>(seconds / 0.02 + 0.5)); }
    // A tip that has faded out stays with the view manager, so finding the view isn't enough: it
    // counts as shown only while its object is on the UI layer.
    bool TipShown() {
        auto* v = mgr->GetView<AutoDestroyTipsView>(AutoDestroyTipsView::PATH);
        return v && v->gameObject()->layer() == engine::LAYER_UI;
    }
    engine::Canvas* workspace = nullptr;
};

TEST_F(FeedbackViewsTest, ValueShowsWithThreeDecimals) {
    // The last value shows the limit of a float: near 1234 floats are about 0.00012 apart, so
    // 1234.0005f is stored as roughly 1234.00049 and rounds down to "1234.000".
    const std::pair<float, const char*> cases[] = {
        {7.f, "7.000"}, {-1.23456f, "-1.235"}, {12.5f, "12.500"}, {0.f, "0.000"}, {1234.0005f, "1234.000"}};
    for (auto [value, text] : cases) EXPECT_EQ(SensorResultView::FormatValue(value), text) << value;

    // The same value through the view itself, to show that the label gets the formatted text.
    SensorResultView* v = SensorResultView::Open(Block({160, 200}), -1.23456f);
    ASSERT_NE(v, nullptr);
    Frames(1);
    EXPECT_EQ(v->resultText->text(), "-1.235");
}

struct SideCase {
    const char* name;
    engine::Vector2 block;
    bool right;  // the bubble to the block's upper right
};
// gtest finds this by argument type, so it has to stay in the struct's namespace. Failures then
// print the case's name instead of its raw bytes.
void PrintTo(const SideCase& c, std::ostream* os) { *os << c.name; }

class BubbleSide : public FeedbackViewsTest, public ::testing::WithParamInterface<SideCase> {};

// The bubble's canvas scales 1280x800 to 640x400: the (15, 20) offset is (7.5, 10) px.
TEST_P(BubbleSide, FollowsTheScreenHalf) {
    const SideCase& c = GetParam();
    engine::RectTransform* block = Block(c.block);
    SensorResultView* v = SensorResultView::Open(block, 7);
    ASSERT_NE(v, nullptr);
    // The bubble's place is read only after a frame has laid it out.
    Frames(1);
    const engine::Rect b = block->worldRect();
    const engine::Rect f = v->frameImage->worldRect();
    // The height is the same on both sides: a block centred at y = 150 has its top at 180, so the
    // bubble's bottom edge belongs at 190.
    EXPECT_NEAR(f.y, b.y + b.height + 10, 0.5f);
    // The edge facing the block is measured. A block centred at 200 ends at 280, so the bubble
    // starts at 287.5; one centred at 450 starts at 370, so the bubble ends at 362.5.
    if (c.right) {
        EXPECT_NEAR(f.x, b.x + b.width + 7.5f, 0.5f);
    } else {
        EXPECT_NEAR(f.x + f.width, b.x - 7.5f, 0.5f);
    }
}

// 319 and 320 lie on either side of the change on the 640 px wide screen: the exact middle already
// counts as the right half. The names become part of the test names, so they must be unique and
// use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Side, BubbleSide,
                         ::testing::Values(SideCase{"left_half", {200, 150}, true},
                                           SideCase{"just_left_of_middle", {319, 150}, true},
                                           SideCase{"right_half", {450, 150}, false},
                                           SideCase{"middle", {320, 150}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The block's top is at 380 + 30 = 410, beyond the 400 px screen, so the usual offset would put
// the bubble's bottom at 420. It has to come down, yet stay to the right of the block, whose right
// edge is at 280.
TEST_F(FeedbackViewsTest, BubbleStaysOnScreenNearTheTop) {
    SensorResultView* v = SensorResultView::Open(Block({200, 380}), 3);
    Frames(1);
    const engine::Rect f = v->frameImage->worldRect();
    EXPECT_LE(f.y + f.height, 400.5f);
    EXPECT_GE(f.x, 200 + 80 + 7.f);
}

TEST_F(FeedbackViewsTest, LongValueWidensTheBubble) {
    // Floats of this size are 128 apart and this value is a multiple of 128, so it is stored
    // exactly and the expected text has no rounding in it.
    SensorResultView* v = SensorResultView::Open(Block({450, 150}), -1234567936.f);
    Frames(1);
    EXPECT_EQ(v->resultText->text(), "-1234567936.000");
    const engine::Rect text = v->resultText->GetComponent<engine::RectTransform>()->worldRect();
    const float needed = v->resultText->preferredWidth() * 0.5f;  // units to pixels
    EXPECT_GE(text.width + 0.5f, needed);
    // Still to the block's upper left.
    EXPECT_NEAR(v->frameImage->worldRect().x + v->frameImage->worldRect().width, 450 - 80 - 7.5f, 0.5f);
}

TEST_F(FeedbackViewsTest, OneBubbleAtATimeAndATapClosesIt) {
    // Weak references, because the bubble is destroyed during the test: they turn null then, where
    // a plain pointer would dangle.
    engine::WeakRef<SensorResultView> first(SensorResultView::Open(Block({200, 150}), 1));
    Frames(1);
    SensorResultView* second = SensorResultView::Open(Block({450, 250}), 2);
    Frames(1);
    EXPECT_EQ(first.get(), nullptr);
    // Both bubbles use the same path, so the manager must now answer with the second one.
    EXPECT_EQ(mgr->GetView(SensorResultView::PATH), second);
    EXPECT_EQ(second->resultText->text(), "2.000");
    engine::WeakRef<SensorResultView> secondRef(second);

    engine::Rect f = second->frameImage->worldRect();
    engine::Vector2 p{f.x + f.width / 2, f.y + f.height / 2};
    // Press and release go in separate frames to make a tap in the middle of the bubble. The two
    // frames after it leave time for the view to close and its object to be destroyed.
    engine::Input::InjectPointerDown(p);
    Frames(1);
    engine::Input::InjectPointerUp(p);
    Frames(2);
    EXPECT_EQ(mgr->GetView(SensorResultView::PATH), nullptr);
    EXPECT_EQ(secondRef.get(), nullptr);
}

TEST_F(FeedbackViewsTest, TipShowsTwoSecondsThenFadesHalfASecond) {
    AutoDestroyTipsView* tip = AutoDestroyTipsView::Open("A");
    ASSERT_NE(tip, nullptr);
    Advance(1.96);
    EXPECT_TRUE(TipShown());
    EXPECT_FLOAT_EQ(tip->alpha(), 1);
    Advance(0.3);  // 2.26 s: fading
    EXPECT_TRUE(tip->IsFading());
    EXPECT_NEAR(tip->alpha(), 0.5f, 0.1f);
    Advance(0.3);  // 2.56 s: gone, but kept for the next tip
    EXPECT_FALSE(TipShown());
    ASSERT_EQ(mgr->GetView<AutoDestroyTipsView>(AutoDestroyTipsView::PATH), tip);

    // The hidden view is used again: the same pointer comes back, with the opacity the fade took
    // away restored.
    EXPECT_EQ(AutoDestroyTipsView::Open("B"), tip);
    EXPECT_TRUE(TipShown());
    EXPECT_FLOAT_EQ(tip->alpha(), 1);
    EXPECT_EQ(tip->tipsText->text(), "B");
}

// The second tip must restart the wait. 1.0 + 1.1 = 2.1 s would already be in the first tip's
// fade, while the second, counted from its own arrival, is full at 1.1 + 0.86 = 1.96 s, fading at
// 2.26 s and gone at 2.56 s.
TEST_F(FeedbackViewsTest, SecondTipOneSecondLaterStaysTwoSecondsFromItsArrival) {
    AutoDestroyTipsView* tip = AutoDestroyTipsView::Open("first");
    Advance(1.0);
    ASSERT_EQ(AutoDestroyTipsView::Open("second"), tip);
    EXPECT_EQ(tip->tipsText->text(), "second");
    Advance(1.1);  // past the first tip's 2.0 s
    EXPECT_FLOAT_EQ(tip->alpha(), 1);
    Advance(0.86);  // 1.96 s after the second
    EXPECT_FLOAT_EQ(tip->alpha(), 1);
    EXPECT_TRUE(TipShown());
    Advance(0.3);
    EXPECT_TRUE(tip->IsFading());
    Advance(0.3);
    EXPECT_FALSE(TipShown());
}

TEST_F(FeedbackViewsTest, TipDuringAFadeRestartsAtFullOpacity) {
    AutoDestroyTipsView* tip = AutoDestroyTipsView::Open("first");
    // 0.3 s into the fade, so 0.2 s of it would be left if the new tip didn't stop it.
    Advance(2.3);
    ASSERT_TRUE(tip->IsFading());
    AutoDestroyTipsView::Open("second");
    EXPECT_FALSE(tip->IsFading());
    Advance(0.5);  // the old fade would have hidden it by now
    EXPECT_TRUE(TipShown());
    EXPECT_FLOAT_EQ(tip->alpha(), 1);
    // 0.5 + 1.46 = 1.96 s after the second tip, just before its own fade. The 0.64 s that follow
    // reach 2.6 s, past the end of that fade at 2.5 s.
    Advance(1.46);
    EXPECT_FLOAT_EQ(tip->alpha(), 1);
    Advance(0.64);
    EXPECT_FALSE(TipShown());
}

TEST_F(FeedbackViewsTest, ClosedTipStopsItsFade) {
    AutoDestroyTipsView* tip = AutoDestroyTipsView::Open("bye");
    Advance(2.2);
    ASSERT_TRUE(tip->IsFading());
    mgr->CloseView(AutoDestroyTipsView::PATH);
    Frames(1);
    // No tween may outlive the closed view, or it would go on changing the opacity of something
    // that is gone.
    EXPECT_EQ(engine::Tween::ActiveCount(), 0);
}

TEST_F(FeedbackViewsTest, EditorTipsAreInEveryPack) {
    const char* keys[] = {AutoDestroyTipsView::ROBOT_NOT_CONNECTED_TIPS, AutoDestroyTipsView::DOWNLOAD_TIPS_SUCCESS,
                          AutoDestroyTipsView::DOWNLOAD_TIPS_FAIL, AutoDestroyTipsView::DIVISOR_ZERO_TIPS};
    for (const char* language : {"English", "ChineseSimplified", "ChineseTraditional"}) {
        // Has looks in the current language, so the language is switched before the keys are
        // checked.
        lang->SetLanguage(language);
        for (const char* key : keys) EXPECT_TRUE(ui::Localization::Has(key)) << language << ": " << key;
    }
    lang->SetLanguage("English");
    EXPECT_EQ(ui::Localization::Get(AutoDestroyTipsView::DIVISOR_ZERO_TIPS), "You can't divide by 0!");
}

// Reference pictures: a bubble beside a block, and a tip in English and Simplified Chinese.
TEST_F(FeedbackViewsTest, BubblePictureMatchesReference) {
    // A second block that the bubble doesn't belong to; it is only there for the picture.
    Block({470, 120});
    SensorResultView::Open(Block({180, 200}), 12.5f);
    Frames(3);
    renderer->Render();
    EXPECT_EQ(bbtest::CompareWithReference(*renderer, "sensor_result_view", 0.01), "");
}

class TipPicture : public FeedbackViewsTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(TipPicture, MatchesReference) {
    const std::string language = GetParam();
    lang->SetLanguage(language);
    // Capturing starts before the tip opens, so lines logged while it is opened and laid out are
    // checked as well.
    bbtest::LogCapture cap;
    AutoDestroyTipsView::Open(ui::Localization::Get(AutoDestroyTipsView::ROBOT_NOT_CONNECTED_TIPS));
    Frames(3);
    for (const auto& line : cap.PlainLines()) EXPECT_EQ(line.find("[["), std::string::npos) << line;
    renderer->Render();
    // Any language but English is compared with the Chinese picture, so another value in the list
    // below would need a picture of its own.
    EXPECT_EQ(bbtest::CompareWithReference(*renderer, language == "English" ? "tips_view_en" : "tips_view_zh", 0.01), "");
}

INSTANTIATE_TEST_SUITE_P(Pictures, TipPicture, ::testing::Values("English", "ChineseSimplified"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
