// The progress view opened by the view manager from its packaged layout, and the built-in UI's
// prompts and toasts through the ui façades.
#include <gtest/gtest.h>

#include "firmware/FirmwareUi.h"
#include "firmware/FirmwareUpgradeView.h"
#include "platform/engine/input/Input.h"
#include "platform/engine/scene/WeakRef.h"
#include "support/LogCapture.h"
#include "support/UiTestSupport.h"
#include "ui/PopupView.h"
#include "ui/ToastView.h"
#include "ui/UIManager.h"
#include "ui/ViewScripts.h"

using firmware::FirmwareUi;
using firmware::FirmwareUpgradeView;

namespace {

// Puts a view manager on a root object, so that views opened through the built-in FirmwareUi have
// a place to go. The current view, the chosen UI and the script finder are static and outlive a
// test, which is why SetUp and TearDown reset them.
class FirmwareUpgradeViewTest : public bbtest::UiTest {
protected:
    ui::UIManager* mgr = nullptr;
    void SetUp() override {
        UiTest::SetUp();
        FirmwareUi::Set(nullptr);  // the built-in one
        // The static pointer could still name a view from an earlier test's scene, and OpenView
        // reuses the view it knows.
        FirmwareUpgradeView::ForgetView();
        auto* root = engine::RectTransform::Create("UIRoot");
        camera->gameObject()->SetParent(root->gameObject());
        mgr = root->gameObject()->AddComponent<ui::UIManager>();
    }
    void TearDown() override {
        FirmwareUpgradeView::ForgetView();
        // A test's finder captures local variables by reference. A failed ASSERT leaves the test
        // before its own reset, so the finder is also removed here.
        ui::ViewScripts::SetFinder(nullptr);
        UiTest::TearDown();
    }
    // Closing takes the view away from the manager; forgetting it makes the next OpenView build a
    // new one instead of writing to the closed one.
    void Close() {
        FirmwareUi::Get().CloseView(FirmwareUpgradeView::PREFAB_PATH);
        FirmwareUpgradeView::ForgetView();
    }
    // Pixel at a point of the 1280x800 reference layout (the screen is half that size).
    engine::Color At(float x, float y) { return PixelAt(x * 0.5f, y * 0.5f); }
};

// The slider's track: 600 wide, centred, 36 below the centre of the reference layout.
constexpr float TRACK_LEFT = 640 - 300, TRACK_Y = 400 - 36;
const engine::Color FILL(1.f, 0x9F / 255.f, 0x1A / 255.f, 1.f);     // slider.fill
const engine::Color TRACK(0xD5 / 255.f, 0xDB / 255.f, 0xE5 / 255.f, 1.f);  // slider.track

}  // namespace

TEST_F(FirmwareUpgradeViewTest, OpensFromItsLayoutAndShowsProgress) {
    FirmwareUpgradeView::OpenView("正在升级 25%", 0.25f);
    auto* view = FirmwareUpgradeView::firmwareUpgradeView();
    ASSERT_TRUE(view);
    EXPECT_EQ(mgr->GetView(FirmwareUpgradeView::PREFAB_PATH), view) << "opened by the view manager";
    ASSERT_TRUE(view->tipsTxt && view->slider && view->progressTxt);
    EXPECT_EQ(view->tipsTxt->gameObject()->name(), "Tips");
    EXPECT_EQ(view->tipsTxt->text(), "正在升级 25%");
    // The label comes from the fraction, not from the tip text: 0.25 becomes "25.00%", with two
    // decimals.
    EXPECT_EQ(view->progressTxt->text(), "25.00%");
    EXPECT_FLOAT_EQ(view->slider->value(), 0.25f);

    Frames(3);
    renderer->Render();
    // The track runs from x = 340 to 940, so a quarter of its 600 units ends at 490. The samples
    // at 400 and 880 lie clearly on either side of that edge.
    EXPECT_TRUE(bbtest::ColorNear(At(TRACK_LEFT + 60, TRACK_Y), FILL)) << "the filled quarter";
    EXPECT_TRUE(bbtest::ColorNear(At(TRACK_LEFT + 540, TRACK_Y), TRACK)) << "the rest of the track";

    FirmwareUpgradeView::OpenView("正在升级 75%", 0.75f);
    EXPECT_EQ(FirmwareUpgradeView::firmwareUpgradeView(), view) << "the open view is reused";
    EXPECT_EQ(view->progressTxt->text(), "75.00%");
    Frames(1);
    renderer->Render();
    // At 75% the fill ends at 340 + 450 = 790. The sample at 740 was bare track at 25%, so a match
    // shows that the drawn bar moved and not just the label.
    EXPECT_TRUE(bbtest::ColorNear(At(TRACK_LEFT + 400, TRACK_Y), FILL));

    // The weak reference turns false once the object is destroyed, so it can still be asked after
    // the close, when the raw view pointer must no longer be used.
    engine::WeakRef<engine::GameObject> go(view->gameObject());
    Close();
    Frames(1);
    EXPECT_EQ(mgr->GetView(FirmwareUpgradeView::PREFAB_PATH), nullptr);
    EXPECT_FALSE(go);
    FirmwareUpgradeView::OpenView("again", 0.f);
    ASSERT_TRUE(FirmwareUpgradeView::firmwareUpgradeView()) << "opens again after closing";
    EXPECT_EQ(FirmwareUpgradeView::firmwareUpgradeView()->progressTxt->text(), "0.00%");
}

TEST_F(FirmwareUpgradeViewTest, TheSliderTakesNoTouches) {
    FirmwareUpgradeView::OpenView("tip", 0.5f);
    auto* view = FirmwareUpgradeView::firmwareUpgradeView();
    ASSERT_TRUE(view);
    Frames(3);
    // Input takes screen pixels, hence the halving. The point is 550/600 of the way along the
    // track, so a slider that reacted would jump from 0.5 to about 0.92.
    engine::Vector2 p{(TRACK_LEFT + 550) * 0.5f, TRACK_Y * 0.5f};
    engine::Input::InjectPointerDown(p);
    // The frame between press and release lets the loop handle them as two separate events.
    Frames(1);
    engine::Input::InjectPointerUp(p);
    Frames(1);
    EXPECT_FLOAT_EQ(view->slider->value(), 0.5f);
}

// A plain TEST, because the fixture's SetUp adds a view manager. The reset at the start removes
// any scene left by an earlier test, and the one at the end leaves none behind.
TEST(FirmwareUpgradeViewNoManagerTest, NothingOpensWithoutAViewManager) {
    bbtest::ResetEngine();
    FirmwareUi::Set(nullptr);
    FirmwareUpgradeView::ForgetView();
    FirmwareUpgradeView::OpenView("tip", 0.5f);
    EXPECT_EQ(FirmwareUpgradeView::firmwareUpgradeView(), nullptr);
    bbtest::ResetEngine();
}

TEST_F(FirmwareUpgradeViewTest, PromptsAndToastsGoThroughTheUiFacades) {
    struct Call {
        std::string path;
        std::vector<ui::ScriptArg> args;
    };
    std::vector<Call> calls;
    bool withToast = false;
    // An empty result means that no script exists for the path; here that is the toast path while
    // withToast is false. Other paths get a function that records its call. It copies path, since
    // it runs after the finder has returned, and refers to calls, which lives until the test ends.
    ui::ViewScripts::SetFinder([&](const std::string& path) -> ui::ScriptCall {
        if (path == ui::ToastView::TOAST_VIEW_PLAY_EFF_B && !withToast) return {};
        return [&calls, path](const std::vector<ui::ScriptArg>& args) { calls.push_back({path, args}); };
    });
    int oks = 0, cancels = 0;
    auto& fui = FirmwareUi::Get();
    fui.OpenPopup("提示", "需要升级", ui::PopupType::OkCancelType, [&] { ++oks; }, [&] { ++cancels; });
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].path, ui::PopupView::OPEN_POPUP_VIEW);
    ASSERT_EQ(calls[0].args.size(), 5u);
    EXPECT_EQ(std::get<std::string>(calls[0].args[0]), "提示");
    EXPECT_EQ(std::get<std::string>(calls[0].args[1]), "需要升级");
    EXPECT_EQ(std::get<int>(calls[0].args[2]), int(ui::PopupType::OkCancelType));
    // Runs the two callbacks out of the boxed arguments; both counters at 1 show that neither
    // handler was lost or passed twice.
    std::get<std::function<void()>>(calls[0].args[3])();
    std::get<std::function<void()>>(calls[0].args[4])();
    EXPECT_EQ(oks, 1);
    EXPECT_EQ(cancels, 1);
    fui.ClosePopup();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].path, ui::PopupView::CLOSE_POPUP_VIEW);

    {
        bbtest::LogCapture cap;
        fui.Toast("升级完成");  // no script draws toasts: a log line instead
        EXPECT_EQ(calls.size(), 2u);
        EXPECT_TRUE(cap.Contains("toast (no toast service): 升级完成"));
    }
    // The finder reads this flag by reference, so the next toast sees the change. It reaches the
    // script only because the finder is asked again for each toast, not remembered from the first
    // miss.
    withToast = true;
    fui.Toast("升级完成");
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[2].path, ui::ToastView::TOAST_VIEW_PLAY_EFF_B);
    EXPECT_EQ(std::get<std::string>(calls[2].args[0]), "升级完成");

    // With no finder at all, a prompt falls back to a log line with title and text, and null
    // handlers are accepted.
    ui::ViewScripts::SetFinder(nullptr);
    bbtest::LogCapture cap;
    fui.OpenPopup("提示", "需要升级", ui::PopupType::SureType, nullptr, nullptr);
    EXPECT_EQ(calls.size(), 3u);
    EXPECT_TRUE(cap.Contains("popup (no popup service): 提示 / 需要升级"));
}
