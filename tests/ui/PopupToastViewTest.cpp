// The popup and the toast from their packaged layouts, driven through the façades by a stand-in
// for the app's scripts that opens and fills the views the way resources/velna/ui/Popup.lua does.
#include <functional>
#include <memory>

#include "platform/engine/input/Input.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/Text.h"
#include "support/LogCapture.h"
#include "ui/PopupView.h"
#include "ui/ToastPanel.h"
#include "ui/ToastView.h"
#include "ui/ViewScripts.h"
#include "ui/ViewTestEnv.h"

namespace {

// These paths must be the ones the views are opened under, because the manager finds open views by
// them.
constexpr const char* POPUP = "ui/component/popup_view";
constexpr const char* TOAST = "ui/component/toast_view";
// The element paths the scripts use.
constexpr const char* TITLE = "Panel/Title";
constexpr const char* MESSAGE = "Panel/Message";
constexpr const char* OK = "Panel/Buttons/OkBtn";
constexpr const char* CANCEL = "Panel/Buttons/CancelBtn";
// The same path as MESSAGE, but in another layout; either can change without the other.
constexpr const char* TOAST_MESSAGE = "Panel/Message";

// Null stands for a missing view, element or component alike, so a bad path in a layout shows up
// as a null pointer here.
engine::Text* TextAt(engine::GameObject* view, const char* path) {
    engine::GameObject* go = view ? view->Find(path) : nullptr;
    return go ? go->GetComponent<engine::Text>() : nullptr;
}
engine::Button* ButtonAt(engine::GameObject* view, const char* path) {
    engine::GameObject* go = view ? view->Find(path) : nullptr;
    return go ? go->GetComponent<engine::Button>() : nullptr;
}

// The script side: one popup at a time; an answer closes it, then runs its callback.
struct ScriptStandIn {
    ui::UIManager* mgr = nullptr;
    std::function<void()> onOk, onCancel;
    bool open = false;

    // The flag is cleared first, so a second answer to the same popup does nothing. The popup is
    // closed before the callback runs; the other way round, a popup opened by the callback would
    // be closed at once.
    void Answer(bool ok) {
        if (!open) return;
        open = false;
        // A copy, because the callback may open another popup, which assigns new values to onOk
        // and onCancel while this one is still running.
        auto cb = ok ? onOk : onCancel;
        mgr->CloseView(POPUP);
        // Tests may pass null for a callback; calling an empty std::function would throw.
        if (cb) cb();
    }
    // The finder and the calls it returns hold this object's address, so it must not be moved or
    // destroyed while they can still be used. A path not handled here gets an empty call.
    void Install() {
        ui::ViewScripts::SetFinder([this](const std::string& path) -> ui::ScriptCall {
            if (path == ui::PopupView::OPEN_POPUP_VIEW)
                return [this](const std::vector<ui::ScriptArg>& a) {
                    engine::GameObject* view = mgr->OpenView(POPUP);
                    // A failed assertion leaves this lambda only; the test goes on and sees that
                    // no popup is open.
                    ASSERT_NE(view, nullptr);
                    open = true;
                    // Arguments arrive as title, message, type, OK callback, cancel callback.
                    // std::get throws if an argument holds another type, so a changed order fails
                    // loudly.
                    onOk = std::get<std::function<void()>>(a[3]);
                    onCancel = std::get<std::function<void()>>(a[4]);
                    const int type = std::get<int>(a[2]);
                    TextAt(view, TITLE)->SetText(std::get<std::string>(a[0]));
                    TextAt(view, MESSAGE)->SetText(std::get<std::string>(a[1]));
                    // Type 0 shows no button, 1 shows both, and any other value shows OK alone.
                    view->Find(OK)->SetActive(type != 0);
                    view->Find(CANCEL)->SetActive(type == 1);
                    ButtonAt(view, OK)->onClick.Add([this] { Answer(true); });
                    ButtonAt(view, CANCEL)->onClick.Add([this] { Answer(false); });
                };
            if (path == ui::PopupView::CLOSE_POPUP_VIEW)
                return [this](const std::vector<ui::ScriptArg>&) {
                    // Closing from the app's side is no answer, so neither callback runs.
                    open = false;
                    mgr->CloseView(POPUP);
                };
            if (path == ui::ToastView::TOAST_VIEW_PLAY_EFF_B)
                return [this](const std::vector<ui::ScriptArg>& a) {
                    // The shown toast is closed before the next opens, so that the new one starts
                    // with its full time.
                    mgr->CloseView(TOAST);
                    TextAt(mgr->OpenView(TOAST), TOAST_MESSAGE)->SetText(std::get<std::string>(a[0]));
                };
            return {};
        });
    }
};

class PopupToastViewTest : public bbtest::ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        // The base class has to set up first, because it supplies the manager that the scripts are
        // given here.
        scripts.mgr = mgr;
        scripts.Install();
    }
    // Taps at a point of the 1280x800 reference layout (the screen is half that size).
    void Tap(float x, float y) {
        engine::Vector2 p{x * 0.5f, y * 0.5f};
        engine::Input::InjectPointerDown(p);
        // Press and release get a frame each, so the input system sees them as two separate
        // events.
        Frames(1);
        engine::Input::InjectPointerUp(p);
        Frames(1);
    }
    engine::GameObject* PopupGo() {
        ui::BaseView* v = mgr->GetView(POPUP);
        return v ? v->gameObject() : nullptr;
    }
    // Centre of an element in reference units.
    engine::Vector2 Centre(const char* path) {
        engine::Vector3 c[4];
        // Corners 0 and 2 lie opposite each other. An OK button from 335 to 455 screen pixels has
        // its centre at 395, which is 790 in reference units, the same as 335 + 455.
        PopupGo()->Find(path)->GetComponent<engine::RectTransform>()->GetWorldCorners(c);
        return {(c[0].x + c[2].x), (c[0].y + c[2].y)};  // half-size screen: the sum is the reference point
    }
    ScriptStandIn scripts;
    int ok = 0, cancel = 0;
};

// Panel 760x440 at the centre; the button row 40 up; buttons 240x76, 60 apart.
constexpr float BUTTON_Y = 400 - 220 + 40 + 38;

TEST_F(PopupToastViewTest, OkTapCallsOnOkAndClosesThePopup) {
    ui::PopupView::OpenView("Firmware", "Update now?", ui::PopupType::OkCancelType, [&] { ++ok; }, [&] { ++cancel; });
    ASSERT_NE(PopupGo(), nullptr);
    EXPECT_EQ(TextAt(PopupGo(), TITLE)->text(), "Firmware");
    EXPECT_EQ(TextAt(PopupGo(), MESSAGE)->text(), "Update now?");
    EXPECT_EQ(ButtonAt(PopupGo(), OK)->label->text(), "OK");
    EXPECT_EQ(ButtonAt(PopupGo(), CANCEL)->label->text(), "Cancel");
    // Gives the layout time to settle before positions are read.
    Frames(3);
    const engine::Vector2 okAt = Centre(OK), cancelAt = Centre(CANCEL);
    // Half a button plus half the gap: 120 + 30 = 150 to either side of the middle, 640.
    EXPECT_NEAR(okAt.x, 640 + 150, 2);
    EXPECT_NEAR(cancelAt.x, 640 - 150, 2);
    // BUTTON_Y is 258: the middle of the screen, 400, down half the panel, 220, up to the row, 40,
    // and up half a button, 38.
    EXPECT_NEAR(okAt.y, BUTTON_Y, 2);
    Tap(okAt.x, okAt.y);
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(cancel, 0);
    EXPECT_EQ(mgr->GetView(POPUP), nullptr);
    // With the popup gone the manager is back at these values, so the next view does not end up on
    // a higher layer than needed. The toast test expects the same pair.
    EXPECT_EQ(mgr->currentLayerOrder, 2);
    EXPECT_EQ(mgr->currentDepth, 20000);
}

TEST_F(PopupToastViewTest, CancelTapCallsOnCancelOnly) {
    ui::PopupView::OpenView("Firmware", "Update now?", ui::PopupType::OkCancelType, [&] { ++ok; }, [&] { ++cancel; });
    Frames(3);
    Tap(640 - 150, BUTTON_Y);
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(cancel, 1);
    EXPECT_EQ(mgr->GetView(POPUP), nullptr);
}

TEST_F(PopupToastViewTest, SureTypeHidesCancelAndCentresOk) {
    ui::PopupView::OpenView("", "Saved.", ui::PopupType::SureType, [&] { ++ok; }, [&] { ++cancel; });
    ASSERT_NE(PopupGo(), nullptr);
    EXPECT_FALSE(PopupGo()->Find(CANCEL)->activeSelf());
    EXPECT_TRUE(PopupGo()->Find(OK)->activeSelf());
    Frames(3);
    const engine::Vector2 okAt = Centre(OK);
    // With Cancel inactive the row centres what is left, so OK moves from 790 to 640.
    EXPECT_NEAR(okAt.x, 640, 2);
    Tap(640 - 150, BUTTON_Y);  // where Cancel would be: nothing there but the panel
    EXPECT_EQ(cancel, 0);
    EXPECT_NE(mgr->GetView(POPUP), nullptr);
    Tap(okAt.x, okAt.y);
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(mgr->GetView(POPUP), nullptr);
}

TEST_F(PopupToastViewTest, NoneTypeShowsNoButtonAndOnlyTheAppClosesIt) {
    ui::PopupView::OpenView("Wait", "Sending...", ui::PopupType::None, [&] { ++ok; }, [&] { ++cancel; });
    ASSERT_NE(PopupGo(), nullptr);
    EXPECT_FALSE(PopupGo()->Find(OK)->activeSelf());
    EXPECT_FALSE(PopupGo()->Find(CANCEL)->activeSelf());
    Frames(3);
    // The place where a lone OK button would be.
    Tap(640, BUTTON_Y);
    EXPECT_NE(mgr->GetView(POPUP), nullptr);
    ui::PopupView::CloseView();
    EXPECT_EQ(mgr->GetView(POPUP), nullptr);
    // Closing by the app must not look like an answer from the user.
    EXPECT_EQ(ok + cancel, 0);
}

TEST_F(PopupToastViewTest, ToastFadesAndClosesItselfAfterItsTime) {
    ui::ToastView::PlayEffB("Saved");
    auto* toast = mgr->GetView<ui::ToastPanel>(TOAST);
    ASSERT_NE(toast, nullptr);
    ASSERT_NE(toast->group, nullptr);
    ASSERT_NE(toast->message, nullptr);
    EXPECT_EQ(toast->message->text(), "Saved");
    const float total = toast->showTime + toast->fadeTime;
    ASSERT_GT(toast->fadeTime, 0);
    // A frame lasts 0.02 seconds here. Stopping five frames before the end of the show time keeps
    // rounding from letting the fade begin.
    Frames(static_cast<int>(toast->showTime / 0.02) - 5);
    EXPECT_FLOAT_EQ(toast->group->alpha, 1);
    // A point of the dark panel left of the text (screen pixels, origin bottom-left).
    const float px = 170, py = 84;
    renderer->Render();
    const float shown = PixelAt(px, py).r;
    // The five frames held back above are made up here, so the alpha should be near 0.5. The
    // limits of 0.2 and 0.8 leave room for rounding.
    Frames(static_cast<int>(toast->fadeTime / 0.02 / 2) + 5);  // half way through the fade
    ASSERT_NE(mgr->GetView(TOAST), nullptr);
    EXPECT_GT(toast->group->alpha, 0.2f);
    EXPECT_LT(toast->group->alpha, 0.8f);
    renderer->Render();
    const float fading = PixelAt(px, py).r;
    EXPECT_LT(shown, 0.3f);
    // The panel is dark, so its red value is low while shown and rises as the brighter background
    // comes through. Alpha alone would not prove that the renderer uses it.
    EXPECT_GT(fading, shown + 0.2f) << "the fade is drawn";
    // More frames than the rest of the fade needs, so the toast must have closed itself by then.
    Frames(static_cast<int>(total / 0.02));
    EXPECT_EQ(mgr->GetView(TOAST), nullptr);
    EXPECT_EQ(mgr->currentLayerOrder, 2);
    EXPECT_EQ(mgr->currentDepth, 20000);
}

TEST_F(PopupToastViewTest, NewToastReplacesTheShownOneAndStartsItsTimeAgain) {
    ui::ToastView::PlayEffB("first");
    auto* first = mgr->GetView<ui::ToastPanel>(TOAST);
    ASSERT_NE(first, nullptr);
    const float show = first->showTime;
    Frames(static_cast<int>(show / 0.02) - 5);
    // Closes the first toast, so its pointer must not be used after this line; its show time was
    // copied for that reason.
    ui::ToastView::PlayEffB("second");
    auto* second = mgr->GetView<ui::ToastPanel>(TOAST);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->message->text(), "second");
    // Nearly twice the show time has now passed since the first toast opened. Had the second taken
    // over its clock, it would be fading or gone.
    Frames(static_cast<int>(show / 0.02) - 5);
    ASSERT_EQ(mgr->GetView(TOAST), second) << "the second toast keeps its own time";
    EXPECT_FLOAT_EQ(second->group->alpha, 1);
    Frames(static_cast<int>((show + second->fadeTime) / 0.02));
    EXPECT_EQ(mgr->GetView(TOAST), nullptr);
}

TEST_F(PopupToastViewTest, ToastDoesNotTakeTapsMeantForTheViewBelow) {
    ui::PopupView::OpenView("Firmware", "Update now?", ui::PopupType::OkCancelType, [&] { ++ok; }, nullptr);
    // Opened after the popup, so it lies above it when the tap comes.
    ui::ToastView::PlayEffB("Connected");
    Frames(3);
    Tap(640 + 150, BUTTON_Y);
    EXPECT_EQ(ok, 1);
}

// Reference pictures of the popup with both buttons, in English and in Simplified Chinese.
struct Shot {
    // Names both the reference picture and the test case, so it must be unique and hold only
    // letters, digits and underscores.
    const char* name;
    const char* language;
    const char* title;
    const char* message;
};
// googletest finds this by its name and prints the case's name in failures instead of the raw
// bytes of the struct.
void PrintTo(const Shot& s, std::ostream* os) { *os << s.name; }

class PopupPictureTest : public PopupToastViewTest, public ::testing::WithParamInterface<Shot> {};

TEST_P(PopupPictureTest, MatchesReference) {
    const Shot& s = GetParam();
    // Set before the popup opens, so that the button labels come up in this language. Title and
    // message are passed in ready translated.
    lang->SetLanguage(s.language);
    bbtest::LogCapture cap;
    ui::PopupView::OpenView(s.title, s.message, ui::PopupType::OkCancelType, nullptr, nullptr);
    ASSERT_NE(PopupGo(), nullptr);
    Frames(3);
    // A text with no entry in the pack is shown as its key in double square brackets, so "[[" in
    // the log means that a key is missing.
    for (const auto& line : cap.PlainLines()) EXPECT_EQ(line.find("[["), std::string::npos) << line;
    renderer->Render();
    // The comparison answers with a message, and an empty one means that the pictures match.
    // Expecting "" makes the message part of the failure.
    EXPECT_EQ(bbtest::CompareWithReference(*renderer, s.name, 0.01), "");
}

INSTANTIATE_TEST_SUITE_P(Views, PopupPictureTest,
                         ::testing::Values(Shot{"popup_view_en", "English", "Notice",
                                                "New firmware is ready. Update the robot now?"},
                                           Shot{"popup_view_zh", "ChineseSimplified", "提示",
                                                "有新的固件，现在更新机器人吗？"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
