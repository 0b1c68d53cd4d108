// The error view and the password view from their packaged layouts.
#include "platform/engine/input/Input.h"
#include "platform/engine/store/PlayerPrefs.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/Text.h"
#include "support/LogCapture.h"
#include "ui/ErrorView.h"
#include "ui/PasswordView.h"
#include "ui/ViewTestEnv.h"

namespace {

using engine::PlayerPrefs;
using ui::PasswordView;

// Replaces the quit handler with a counter, so tests can check for a quit request. The base
// TearDown removes the handler, which points to this fixture.
class ViewsTest : public bbtest::ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        ui::UIManager::quitHandler = [this] { ++quits; };
    }
    // Taps at a point of the 1280x800 reference layout (the screen is half that size).
    void Tap(float x, float y) {
        // Press and release each get a frame of their own, so that the input is processed as two
        // separate steps.
        engine::Vector2 p{x * 0.5f, y * 0.5f};
        engine::Input::InjectPointerDown(p);
        Frames(1);
        engine::Input::InjectPointerUp(p);
        Frames(1);
    }
    int quits = 0;
};

// The OK button's centre in reference units: panel 800x460 at the centre, button 76 high, 40 up.
constexpr float OK_X = 640 + 150, CANCEL_X = 640 - 150, BUTTON_Y = 400 - 230 + 40 + 38;

TEST_F(ViewsTest, EmptyPasswordDeletesTheSettingAndQuits) {
    PlayerPrefs::SetString("password", "abc");
    PasswordView* v = PasswordView::OpenView();
    ASSERT_NE(v, nullptr);
    ASSERT_NE(v->inputField, nullptr);
    v->inputField->SetText("");
    // Calls the handler directly, so no frames are needed for layout; the tests that tap let three
    // pass first.
    v->OnOkBtnClickHandler();
    EXPECT_FALSE(PlayerPrefs::HasKey("password"));
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(mgr->GetView(PasswordView::PATH), nullptr);
    // One open and one close leave the order at 100 - 98 = 2.
    EXPECT_EQ(mgr->currentLayerOrder, 2);
}

TEST_F(ViewsTest, TypedPasswordIsStoredByTappingOk) {
    PasswordView* v = PasswordView::OpenView();
    ASSERT_NE(v, nullptr);
    Frames(3);
    v->inputField->SetText("letmein");
    // The button centre (790, 248) becomes (395, 124) on the screen. The tap closes the view, so v
    // must not be used afterwards.
    Tap(OK_X, BUTTON_Y);
    EXPECT_EQ(PlayerPrefs::GetString("password"), "letmein");
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(mgr->GetView(PasswordView::PATH), nullptr);
}

TEST_F(ViewsTest, CancelClosesAndLeavesTheSettingAlone) {
    PlayerPrefs::SetString("password", "abc");
    PasswordView* v = PasswordView::OpenView();
    ASSERT_NE(v, nullptr);
    Frames(3);
    // With the field empty, a wrongly run OK handler would delete the stored "abc", so the check
    // below would notice it.
    v->inputField->SetText("");
    Tap(CANCEL_X, BUTTON_Y);
    EXPECT_EQ(PlayerPrefs::GetString("password"), "abc");
    EXPECT_EQ(quits, 0);
    EXPECT_EQ(mgr->GetView(PasswordView::PATH), nullptr);
}

TEST_F(ViewsTest, ErrorViewShowsItsTextAndItsButtonClosesIt) {
    // Needed for more than reading messages: without logging on, OpenErroView opens nothing.
    bbtest::LogCapture cap;
    mgr->OpenErroView("The project file cannot be read.");
    auto* v = mgr->GetView<ui::ErrorView>(ui::ErrorView::PATH);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->strDesc->text(), "The project file cannot be read.");
    ASSERT_NE(v->closeBtn, nullptr);
    ASSERT_NE(v->closeBtn->label, nullptr);
    EXPECT_EQ(v->closeBtn->label->text(), "OK");
    Frames(3);
    // The height comes to 238, 10 units below BUTTON_Y, so the tap lands at (320, 119) on the
    // screen.
    Tap(640, 400 - 240 + 40 + 38);
    EXPECT_EQ(mgr->GetView(ui::ErrorView::PATH), nullptr);
}

// Reference pictures: the two views in English and in Simplified Chinese.
struct Shot {
    // Names both the reference picture and the test case, so it must be unique and use only
    // letters, digits and underscores.
    const char* name;
    const char* language;
    bool password;
    // Used for the error view only; the password shots leave it empty.
    const char* text;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Shot.
void PrintTo(const Shot& s, std::ostream* os) { *os << s.name; }

class ViewPictureTest : public ViewsTest, public ::testing::WithParamInterface<Shot> {};

TEST_P(ViewPictureTest, MatchesReference) {
    const Shot& s = GetParam();
    // Set before the view opens, so that its texts are made in this language.
    lang->SetLanguage(s.language);
    bbtest::LogCapture cap;
    if (s.password) {
        ASSERT_NE(PasswordView::OpenView(), nullptr);
    } else {
        mgr->OpenErroView(s.text);
        ASSERT_NE(mgr->GetView(ui::ErrorView::PATH), nullptr);
    }
    Frames(3);
    // A logged line containing "[[" fails the test, even if the picture matches.
    for (const auto& line : cap.PlainLines()) EXPECT_EQ(line.find("[["), std::string::npos) << line;
    renderer->Render();
    // An empty result means a match; otherwise the returned text appears in the failure message.
    EXPECT_EQ(bbtest::CompareWithReference(*renderer, s.name, 0.01), "");
}

INSTANTIATE_TEST_SUITE_P(Views, ViewPictureTest,
                         ::testing::Values(Shot{"error_view_en", "English", false, "The project file cannot be read."},
                                           Shot{"error_view_zh", "ChineseSimplified", false, "无法读取项目文件。"},
                                           Shot{"password_view_en", "English", true, ""},
                                           Shot{"password_view_zh", "ChineseSimplified", true, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
