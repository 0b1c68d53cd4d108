/*
 * Checks how the view classes reach script functions by path through a replaceable finder. A view
 * call asks the finder for the function, keeps it once found and passes its arguments on as a list
 * of variants. FakeScripts plays the finder's part and records look-ups and calls, so the tests
 * can tell a cached call from a new look-up.
 */
#include "ui/ViewScripts.h"

#include "ui/PopupView.h"
#include "ui/ToastView.h"
#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/TestEnv.h"

namespace {

// A stand-in for the script host: functions by global path, and a count of look-ups.
struct FakeScripts {
    std::map<std::string, std::vector<std::vector<ui::ScriptArg>>> calls;
    std::set<std::string> present;
    std::map<std::string, int> lookups;
    void Install() {
        // The finder and the calls it returns hold a pointer to this object, so it must outlive
        // them or be replaced by another SetFinder first.
        ui::ViewScripts::SetFinder([this](const std::string& path) -> ui::ScriptCall {
            ++lookups[path];
            // An empty call stands for "not found". It is not cached, so the next use asks again.
            if (!present.count(path)) return {};
            return [this, path](const std::vector<ui::ScriptArg>& args) { calls[path].push_back(args); };
        });
    }
};

class ViewScriptsTest : public bbtest::LoopTest {
protected:
    void TearDown() override {
        // Drops the finder and the cached calls while the scripts member they point to still
        // exists.
        ui::ViewScripts::SetFinder(nullptr);
        LoopTest::TearDown();
    }
    FakeScripts scripts;
};

TEST_F(ViewScriptsTest, MissingFunctionDoesNothingAndIsLookedUpAgainUntilItAppears) {
    scripts.Install();
    ui::ToastView::PlayEffB("hello");
    ui::ToastView::PlayEffB("hello");
    EXPECT_EQ(scripts.lookups[ui::ToastView::TOAST_VIEW_PLAY_EFF_B], 2);
    EXPECT_TRUE(scripts.calls.empty());
    scripts.present.insert("CSharpManager.ToastViewPlayEffB");
    ui::ToastView::PlayEffB("one");
    ui::ToastView::PlayEffB("two");
    // Two failed look-ups plus the one that succeeds make 3; "two" goes through the kept call and
    // adds none.
    EXPECT_EQ(scripts.lookups["CSharpManager.ToastViewPlayEffB"], 3);  // found once, then kept
    auto& c = scripts.calls["CSharpManager.ToastViewPlayEffB"];
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(std::get<std::string>(c[1][0]), "two");
}

TEST_F(ViewScriptsTest, PopupPassesItsFiveArgumentsAndTheHandlersRunTheCallersCode) {
    scripts.present = {"CSharpManager.OpenPopupView", "CSharpManager.ClosePopupView", "CSharpManager.LowBrainVersionTip"};
    scripts.Install();
    int ok = 0;
    ui::PopupView::OpenView("Title", "Message", ui::PopupType::OkCancelType, [&] { ++ok; }, nullptr);
    ui::PopupView::CloseView();
    ui::PopupView::OpenLowBrainVersionView();
    auto& open = scripts.calls["CSharpManager.OpenPopupView"];
    ASSERT_EQ(open.size(), 1u);
    ASSERT_EQ(open[0].size(), 5u);
    EXPECT_EQ(std::get<std::string>(open[0][0]), "Title");
    EXPECT_EQ(std::get<std::string>(open[0][1]), "Message");
    EXPECT_EQ(std::get<int>(open[0][2]), 1);
    std::get<std::function<void()>>(open[0][3])();
    EXPECT_EQ(ok, 1);
    // The caller passed nullptr, yet the script side receives a callable function.
    std::get<std::function<void()>>(open[0][4])();  // an empty cancel handler is safe to call
    EXPECT_EQ(scripts.calls["CSharpManager.ClosePopupView"].size(), 1u);
    EXPECT_TRUE(scripts.calls["CSharpManager.ClosePopupView"][0].empty());
    EXPECT_EQ(scripts.calls["CSharpManager.LowBrainVersionTip"].size(), 1u);
}

TEST_F(ViewScriptsTest, NewFinderDropsTheCachedCalls) {
    scripts.present = {"CSharpManager.ClosePopupView"};
    scripts.Install();
    ui::PopupView::CloseView();
    EXPECT_TRUE(ui::PopupView::closePopupViewAction);
    FakeScripts other;
    other.present = {"CSharpManager.ClosePopupView"};
    other.Install();
    // SetFinder empties the kept call at once, before any further use. Otherwise the next
    // CloseView would still reach the old fake.
    EXPECT_FALSE(ui::PopupView::closePopupViewAction);
    ui::PopupView::CloseView();
    EXPECT_EQ(scripts.calls["CSharpManager.ClosePopupView"].size(), 1u);
    EXPECT_EQ(other.calls["CSharpManager.ClosePopupView"].size(), 1u);
    // Also releases the finder that points to other, a local about to go out of scope.
    ui::ViewScripts::SetFinder(nullptr);
    ui::PopupView::CloseView();  // no script host: nothing happens
    EXPECT_EQ(other.calls["CSharpManager.ClosePopupView"].size(), 1u);
}

}  // namespace
