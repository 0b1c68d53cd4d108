// The start-up check with the update view on its real layout, answered by tapping its buttons:
// Update applies the hot update from the loopback server, Cancel finishes offline, and the
// failure panel's retry downloads again.
#include <filesystem>
#include <set>

#include "e2e/HotUpdateEnv.h"
#include "platform/engine/input/EventSystem.h"
#include "platform/engine/input/Input.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Camera.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/RectTransformUtility.h"
#include "platform/engine/ui/Text.h"
#include "ui/LocalizationController.h"
#include "ui/UIManager.h"

using namespace resources;
using bbtest::UpdateServer;
using Fault = UpdateServer::Fault;
namespace fs = std::filesystem;

namespace {

// Fixture that runs the start-up check against the real view instead of a stub. SetUp builds a UI
// root and a localization controller and points the static hooks of the download view classes at
// them. A test then calls Release, StartCheck, RunUntilShown and Tap in that order, because Tap
// fails on a button that is not yet active. The helpers look the view up afresh on each call, so
// they hold no pointer that could outlive a closed view.
class HotUpdateView : public bbtest::HotUpdateTest {
protected:
    void SetUp() override {
        HotUpdateTest::SetUp();
        ui::UIManager::CreateUIRoot();
        lang = engine::GameObject::Create("LocalizationController")->AddComponent<ui::LocalizationController>();
        // What the entry scene joins: the view opened by the view manager, texts from the packs.
        DownloadViewController::openView = []() -> DownloadView* {
            auto* go = ui::UIManager::instance()->OpenView(DownloadView::PREFAB_PATH);
            return go ? go->GetComponent<DownloadView>() : nullptr;
        };
        DownloadViewController::closeView = [](DownloadView*) { ui::UIManager::instance()->CloseView(DownloadView::PREFAB_PATH); };
        DownloadView::localize = [](const std::string& key) { return ui::LocalizationController::Get(key); };
    }
    void TearDown() override {
        // The hooks are static and would outlast this test, so they are cleared before the base
        // fixture takes its objects down.
        DownloadViewController::closeView = nullptr;
        DownloadView::localize = nullptr;
        HotUpdateTest::TearDown();
    }
    // Packaged data of version 1 (with the app's own layout, style and language packs), and a
    // release of version 7 on the server with two new files.
    void Release() {
        Package(Src("pkg"), 1);
        // Each file keeps its path relative to the resources folder. The parent folders are made
        // first because copy_file does not create them, and overwriting lets these files replace
        // whatever Package already wrote there.
        for (const char* f : {"ui/download/download_view.json", "ui/style.json", "config/languages/English.txt",
                              "config/languages/ChineseSimplified.txt", "config/languages/ChineseTraditional.txt"}) {
            fs::create_directories(fs::path(PackagedRoot()) / fs::path(f).parent_path());
            fs::copy_file(fs::path(bbtest::SourceDir()) / "resources" / f, fs::path(PackagedRoot()) / f,
                          fs::copy_options::overwrite_existing);
        }
        // Chosen after the packs are copied; the tests compare labels with the English wording.
        lang->SetLanguage("English");
        // Both files must be on disk before Publish turns the folder into release 7.
        Put(Src("srv") + "/data/a.bin", std::string(200000, 'a'));
        Put(Src("srv") + "/lua/main.lua", "print('published')");
        Publish(Src("srv"), kApp, 7);
    }
    // Keeps requests for the release's own files, such as ".../1.2.3/7/data/a.bin". Other requests
    // made by the check are left out, so an empty result means that no content was fetched, not
    // that the server was idle.
    std::vector<std::string> FileRequests() const {
        std::vector<std::string> out;
        for (auto& r : server->Requests())
            if (r.find("/7/data/") != std::string::npos || r.find("/7/lua/") != std::string::npos) out.push_back(r);
        return out;
    }
    // The path is relative to the view's root object. The result is null while no view is open,
    // which lets Shown and TextOf be polled before it opens and after it closes.
    engine::GameObject* Element(const std::string& path) {
        auto* v = views->FindDownloadView();
        return v ? v->gameObject()->Find(path) : nullptr;
    }
    // An element under a hidden parent counts as not shown, even if it is active itself.
    bool Shown(const std::string& path) {
        auto* go = Element(path);
        return go && go->activeInHierarchy();
    }
    std::string TextOf(const std::string& path) {
        auto* go = Element(path);
        auto* t = go ? go->GetComponent<engine::Text>() : nullptr;
        return t ? t->text() : "(none)";
    }
    // Taps the centre of a button of the view, as a finger would: down, a frame, up, a frame.
    void Tap(const std::string& path) {
        auto* go = Element(path);
        // A failed ASSERT leaves Tap but not the calling test, which carries on with its next
        // line.
        ASSERT_TRUE(go && go->activeInHierarchy()) << path << " is not on screen";
        auto* rt = go->GetComponent<engine::RectTransform>();
        engine::Vector2 p = engine::RectTransformUtility::WorldToScreenPoint(ui::UIManager::instance()->uiCamera.get(), rt->position());
        // The topmost hit must be the button object itself, so a panel lying over it fails here
        // instead of swallowing the tap.
        ASSERT_EQ(engine::EventSystem::Current().RaycastTop(p), go) << path << " is covered";
        engine::Input::InjectPointerDown(p);
        Frame();
        engine::Input::InjectPointerUp(p);
        Frame();
    }
    bool RunUntilShown(const std::string& path) {
        return RunUntil([&] { return Shown(path); });
    }
    ui::LocalizationController* lang = nullptr;
};

}  // namespace

TEST_F(HotUpdateView, TappingUpdateAppliesTheHotUpdate) {
    Release();
    StartCheck();
    ASSERT_TRUE(RunUntilShown("Content/Question/UpdateBtn"));
    EXPECT_EQ(TextOf("Content/Question/Text"), "New content is ready. Update now?");
    EXPECT_EQ(TextOf("Content/Question/UpdateBtn/Text"), "Update");
    EXPECT_FALSE(Shown("Content/Spinner"));
    EXPECT_TRUE(FileRequests().empty());  // nothing before the child says yes
    // Collected while the download runs, since the label is gone once the view closes. A set,
    // because the same text is read on many frames.
    std::set<std::string> counts;
    Tap("Content/Question/UpdateBtn");
    EXPECT_TRUE(Shown("Content/Progress/Slider"));
    EXPECT_FALSE(Shown("Content/Question"));
    ASSERT_TRUE(RunUntil([&] {
        if (Shown("Content/Progress/FileCount")) counts.insert(TextOf("Content/Progress/FileCount"));
        return completions > 0;
    }));
    // Two files and the new bundle index.
    EXPECT_TRUE(counts.count("Files: 1 of 3") && counts.count("Files: 3 of 3")) << ::testing::PrintToString(counts);
    EXPECT_EQ(mgr->LoadText("lua/main.lua"), "print('published')");
    EXPECT_TRUE(HotExists("data/a.bin"));
    EXPECT_TRUE(HotMatchesManifest());
    // The default of 1 makes a key that was not written fail the comparison with 7.
    EXPECT_EQ(engine::PlayerPrefs::GetInt("res_verson", 1), 7);
    Frame();
    EXPECT_EQ(ui::UIManager::instance()->GetView(DownloadView::PREFAB_PATH), nullptr);  // closed at the end
}

TEST_F(HotUpdateView, TappingCancelFinishesOfflineFromTheQuestionAndFromTheFailurePanel) {
    for (bool afterFailure : {false, true}) {
        SCOPED_TRACE(afterFailure ? "failure panel" : "question");
        // Each pass gets a fresh environment: the one the framework set up is dropped first, and
        // the last one is left for the framework to tear down. The fixture object itself stays the
        // same, so completions is reset by hand.
        TearDown();
        SetUp();
        completions = 0;
        Release();
        // Three refusals use up the attempts at this file, which brings up the failure panel.
        if (afterFailure) server->QueueFaults("/g_googleplay/android/1.2.3/7/data/a.bin", {Fault::Refuse, Fault::Refuse, Fault::Refuse});
        StartCheck();
        ASSERT_TRUE(RunUntilShown("Content/Question/CancelBtn"));
        EXPECT_EQ(TextOf("Content/Question/CancelBtn/Text"), "Not now");
        if (afterFailure) {
            Tap("Content/Question/UpdateBtn");
            ASSERT_TRUE(RunUntilShown("Content/Fail/CancelBtn"));
            Tap("Content/Fail/CancelBtn");
        } else {
            Tap("Content/Question/CancelBtn");
            // Checked on this path alone, as the failure path has already requested files.
            EXPECT_TRUE(FileRequests().empty());
        }
        ASSERT_TRUE(RunCheck(200));
        EXPECT_EQ(completions, 1);
        EXPECT_TRUE(log->Contains("网络错误!"));
        // Holds on both paths: even after a download that failed partway, this script from the
        // release is not in place.
        EXPECT_FALSE(HotExists("lua/main.lua"));
        EXPECT_EQ(engine::PlayerPrefs::GetInt("res_verson", 1), 1);
        EXPECT_EQ(engine::PlayerPrefs::GetString("app_version"), kApp);
    }
}

TEST_F(HotUpdateView, AfterAFailureTappingTryAgainDownloadsAgain) {
    Release();
    // Three different faults, one for each attempt of the first round. The queue is then empty, so
    // the next request for the file succeeds.
    server->QueueFaults("/g_googleplay/android/1.2.3/7/data/a.bin", {Fault::Refuse, Fault::Drop, Fault::NotFound});
    StartCheck();
    ASSERT_TRUE(RunUntilShown("Content/Question/UpdateBtn"));
    Tap("Content/Question/UpdateBtn");
    ASSERT_TRUE(RunUntilShown("Content/Fail/RetryBtn"));
    EXPECT_EQ(TextOf("Content/Fail/Text"), "The update did not finish. Check the network and try again.");
    EXPECT_EQ(TextOf("Content/Fail/RetryBtn/Text"), "Try again");
    EXPECT_FALSE(Shown("Content/Progress"));
    EXPECT_FALSE(HotExists("lua/main.lua"));
    Tap("Content/Fail/RetryBtn");
    // Checked straight after the tap: the panels must have switched within its two frames.
    EXPECT_FALSE(Shown("Content/Fail"));
    EXPECT_TRUE(Shown("Content/Progress"));
    ASSERT_TRUE(RunCheck());
    // Three faulted attempts plus the one after the retry tap: 3 + 1 = 4.
    EXPECT_EQ(server->RequestCount("/g_googleplay/android/1.2.3/7/data/a.bin"), 4);
    EXPECT_EQ(mgr->LoadText("lua/main.lua"), "print('published')");
    EXPECT_TRUE(HotMatchesManifest());
    EXPECT_EQ(engine::PlayerPrefs::GetInt("res_verson", 1), 7);
}
