/*
 * Drives the download view through its controller and checks what a user would see: panels, texts,
 * the progress bar and the button handlers. The fixture installs its own translation table, then
 * lets the controller create the view, so both share one stage that SetDownloadState changes. Most
 * of the outcomes depend on that stage, which is why the tests set it before they click a button
 * or report progress. The timed bar moves only as frames are run, so its tests count frames
 * instead of sleeping.
 */
#include "resources/DownloadView.h"

#include <map>

#include "resources/DownloadViewController.h"
#include "resources/ResTestEnv.h"

using namespace resources;

namespace {

class DownloadViewTest : public bbtest::ResTest {
protected:
    void SetUp() override {
        ResTest::SetUp();
        // A key without an entry comes back unchanged, so a test can tell a looked-up text from a
        // missing one: get_version_info has no entry and shows up as its own key.
        DownloadView::localize = [](const std::string& key) {
            static const std::map<std::string, std::string> texts = {
                {"ui.download_view.progress_txt", "{0}%"},
                {"ui.download_view.progress_number_txt", "{0}/{1}"},
                {"ui.download_view.progress_size_txt", "{0}M/{1}M"},
                {"ui.download_view.decompress_txt", "解压中"},
                {"ui.download_view.check_network", "检查网络"},
            };
            auto it = texts.find(key);
            return it == texts.end() ? key : it->second;
        };
        controller = engine::GameObject::Create("DownloadViewController")->AddComponent<DownloadViewController>();
        view = controller->GetDownloadView();
    }
    void TearDown() override {
        // The hook is static and would otherwise outlive this fixture and feed its texts to later
        // tests.
        DownloadView::localize = nullptr;
        ResTest::TearDown();
    }
    DownloadViewController* controller = nullptr;
    DownloadView* view = nullptr;
};

}  // namespace

TEST_F(DownloadViewTest, PanelsFollowTheStage) {
    // The flags follow the order of the checks in the loop: spinner, bar, question, fail, count,
    // icon. Every row sets all six, so a panel left open by the row before is caught too.
    struct Row {
        DownloadState s;
        bool spinner, bar, question, fail, count, icon;
    };
    for (Row r : {Row{DownloadState::Decompress, false, true, false, false, false, true},
                  Row{DownloadState::CheckNetwork, true, false, false, false, false, false},
                  Row{DownloadState::GetVersionInfo, true, false, false, false, false, false},
                  Row{DownloadState::CheckUpdate, true, false, false, false, false, false},
                  Row{DownloadState::NeedUpdate, false, false, true, false, false, true},
                  Row{DownloadState::Downloading, false, true, false, false, true, true},
                  Row{DownloadState::UpdateFail, false, false, false, true, false, true}}) {
        controller->SetDownloadState(r.s);
        EXPECT_EQ(view->rotateRootGO, r.spinner) << static_cast<int>(r.s);
        EXPECT_EQ(view->progressRootGO, r.bar) << static_cast<int>(r.s);
        EXPECT_EQ(view->updateTipsRootGO, r.question) << static_cast<int>(r.s);
        EXPECT_EQ(view->updateFailRootGO, r.fail) << static_cast<int>(r.s);
        EXPECT_EQ(view->fileCountTipsGO, r.count) << static_cast<int>(r.s);
        EXPECT_EQ(view->iconImg, r.icon) << static_cast<int>(r.s);
    }
    controller->SetDownloadState(DownloadState::CheckNetwork);
    EXPECT_EQ(view->rotateTipsTxt, "检查网络");
    controller->SetDownloadState(DownloadState::GetVersionInfo);
    EXPECT_EQ(view->rotateTipsTxt, "ui.download_view.get_version_info");
    // The spinner is still on from GetVersionInfo, which shows that None changes the stored stage
    // but leaves the panels alone.
    controller->SetDownloadState(DownloadState::None);  // only stored
    EXPECT_EQ(view->downloadState(), DownloadState::None);
    EXPECT_TRUE(view->rotateRootGO);
    EXPECT_EQ(controller->GetDownloadView(), view);  // one view
}

TEST_F(DownloadViewTest, UpdateButtonByStage) {
    int updates = 0;
    float sliderAtUpdate = -1;
    // The slider is sampled inside the handler, not after the click, to prove the order: 0.7 must
    // already be back to 0 when the handlers run.
    view->onUpdateHandler.Add([&] {
        ++updates;
        sliderAtUpdate = view->slider;
    });
    controller->SetDownloadState(DownloadState::NeedUpdate);
    view->slider = 0.7f;
    view->OnUpdateBtnClickHandler();
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(sliderAtUpdate, 0.0f);

    // While a download runs the click is refused: no handler call, an error in the log, and the
    // slider keeps its 0.4 instead of being reset.
    controller->SetDownloadState(DownloadState::Downloading);
    view->slider = 0.4f;
    view->OnUpdateBtnClickHandler();
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(view->slider, 0.4f);
    EXPECT_TRUE(log->Contains("error!!! u can not enter DownloadState.Downloading case!"));

    // After a failure the same button serves as retry, so the count goes to 2. In CheckUpdate it
    // does nothing and the count stays there.
    controller->SetDownloadState(DownloadState::UpdateFail);
    view->OnUpdateBtnClickHandler();
    EXPECT_EQ(updates, 2);
    controller->SetDownloadState(DownloadState::CheckUpdate);
    view->OnUpdateBtnClickHandler();
    EXPECT_EQ(updates, 2);

    int cancels = 0;
    view->onCancelHandler.Add([&] { ++cancels; });
    view->OnCancleBtnClickHandler();
    EXPECT_EQ(cancels, 1);
    EXPECT_TRUE(log->Contains("OnCancleBtnClickHandler"));
}

TEST_F(DownloadViewTest, PercentageTextOnlyWhileCopyingOrDownloading) {
    controller->SetDownloadState(DownloadState::CheckUpdate);
    // A marker text: outside the copying and downloading stages the bar must move while this text
    // stays as it was.
    view->progressTxt = "old";
    controller->UpdateLoadProgress(0.5f);
    EXPECT_EQ(view->slider, 0.5f);
    EXPECT_EQ(view->progressTxt, "old");
    controller->SetDownloadState(DownloadState::Downloading);
    // 0.25 is scaled to 25 and put into the "{0}%" pattern.
    controller->UpdateLoadProgress(0.25f);
    EXPECT_EQ(view->progressTxt, "25%");
}

TEST_F(DownloadViewTest, StepReportShowsCountSizeAndBar) {
    controller->SetDownloadState(DownloadState::Downloading);
    // Files 3 of 10 and sizes 1.5 of 6.0. The whole number is written without decimals, hence "6M"
    // and not "6.0M".
    controller->UpdateLoadProgress(nullptr, 0.3f, 3, 10, 1.5, 6.0);
    EXPECT_EQ(view->fileCountTxt, "3/10");
    EXPECT_EQ(view->tipsTxt, "1.5M/6M");
    EXPECT_EQ(view->slider, 0.3f);
    EXPECT_EQ(view->size, 1.5f);
    EXPECT_EQ(view->totalSize, 6.0f);
    // In this stage the tips line shows the fixed decompress text, even though sizes are passed in
    // again.
    controller->SetDownloadState(DownloadState::Decompress);
    controller->UpdateLoadProgress(nullptr, 0.5f, 1, 2, 0.5, 1.0);
    EXPECT_EQ(view->tipsTxt, "解压中");
}

TEST_F(DownloadViewTest, TimedBarCallsBackAfterReachingOne) {
    controller->SetDownloadState(DownloadState::Downloading);
    // Both are set beforehand so that the check below can see the timed form hide the count and
    // clear the tips.
    view->fileCountTipsGO = true;
    view->tipsTxt = "x";
    int calls = 0;
    float sliderAtCall = -1;
    controller->UpdateLoadProgress(1.0f, [&] {
        ++calls;
        sliderAtCall = view->slider;
    });
    EXPECT_FALSE(view->fileCountTipsGO);
    EXPECT_EQ(view->tipsTxt, "");
    // At 0.02 s a frame, 45 frames leave the one-second bar between 0.8 and 1. The six frames
    // after that bring the total to 1.02 s, just past the end.
    Frames(45);  // 0.9 s
    EXPECT_EQ(calls, 0);
    EXPECT_LT(view->slider, 1.0f);
    EXPECT_GT(view->slider, 0.8f);
    Frames(6);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(sliderAtCall, 1.0f);
    // The extra frames would expose a callback that repeats once the bar is full.
    Frames(10);
    EXPECT_EQ(calls, 1);
}

TEST_F(DownloadViewTest, DestroyDropsHandlersCachedLayoutAndAnimation) {
    // The cache entry is planted by hand under the view's layout path, so its absence after
    // closing shows that closing removes it.
    mgr->_resDic[DownloadView::PREFAB_PATH] = std::make_shared<AssetsObj>();
    int calls = 0;
    view->onUpdateHandler.Add([&] { ++calls; });
    // This animation is still running when the view is closed, and its callback must die with the
    // view.
    controller->UpdateLoadProgress(1.0f, [&] { ++calls; });
    controller->CloseDownloadView();
    Frames(1);
    EXPECT_FALSE(mgr->_resDic.count(DownloadView::PREFAB_PATH));
    // Sixty frames are 1.2 s, longer than the one-second bar, so an animation that survived would
    // have called back by now.
    Frames(60);
    EXPECT_EQ(calls, 0);
    EXPECT_NE(controller->GetDownloadView(), nullptr);  // opens a new one
}
