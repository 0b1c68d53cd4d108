// Autosave to the recovery project: at most once a second on the loop's clock, never into the
// project store, offered back after the app was killed mid-edit, gone after a clean exit.
#include <gtest/gtest.h>

#include <filesystem>

#include "editor/support/EditorTest.h"
#include "editor/workspace/EditHistory.h"
#include "editor/workspace/ProjectTextHost.h"
#include "editor/workspace/RecoveryAutosave.h"
#include "editor/workspace/RecoveryOfferView.h"
#include "platform/engine/input/Input.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/RectTransform.h"
#include "program/ScratchProgrammingProxy.h"
#include "support/KilledChild.h"
#include "ui/LocalizationController.h"
#include "ui/UIManager.h"

namespace {

using editor::workspace::RecoveryAutosave;
using editor::workspace::RecoveryOfferView;
using engine::Vector2;

class RecoveryAutosaveTest : public bbtest::EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        host = std::make_unique<bbtest::ProjectTextHost>(blockRoot);
        autosave = workspace->gameObject()->AddComponent<RecoveryAutosave>();
        autosave->SetHost(host.get());
        Place("main_program_instruction_item", 120, 20);
        move = Place("move_item", 160, 200);
    }
    void TearDown() override {
        autosave->SetHost(nullptr);
        EditorTest::TearDown();
    }
    // A drag of the move block, then the workspace's after-edit call.
    void Edit(Vector2 by) {
        DragTo(ScreenOf(move, 20, 20), ScreenOf(move, 20, 20) + by, 2);
        autosave->MarkEdited();
        Frames(1);
    }
    void TapCentre(engine::Button* b) {
        engine::Vector3 c[4];
        b->GetComponent<engine::RectTransform>()->GetWorldCorners(c);
        Press({(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2});
        Release();
    }
    // The view manager of the app's screens; the workspace canvas stays below its views as the
    // workspace view would.
    void MakeViewManager() {
        workspace->gameObject()->GetComponentInParent<engine::Canvas>()->sortingOrder = -1000;
        auto* root = engine::RectTransform::Create("UIRoot");
        camera->gameObject()->SetParent(root->gameObject());
        root->gameObject()->AddComponent<ui::UIManager>();
    }
    std::unique_ptr<bbtest::ProjectTextHost> host;
    RecoveryAutosave* autosave = nullptr;
    editor::blocks::InstructionItemBase* move = nullptr;
};

TEST_F(RecoveryAutosaveTest, EditsAreWrittenAtMostOnceASecondOfTheLoopClockAndTheLastOneLands) {
    EXPECT_FALSE(RecoveryAutosave::HasRecovery());
    Edit({30, 0});  // 0.1 s of frames: the first edit of a quiet spell is written at once
    EXPECT_EQ(autosave->writes(), 1);
    EXPECT_EQ(RecoveryAutosave::ReadRecovery(), host->CaptureProjectText());
    for (int i = 0; i < 4; ++i) Edit({0, -10});  // 0.1 s each
    EXPECT_EQ(autosave->writes(), 1);
    EXPECT_TRUE(autosave->pending());
    Frames(30);  // past one second since the write
    EXPECT_EQ(autosave->writes(), 2);
    EXPECT_EQ(RecoveryAutosave::ReadRecovery(), host->CaptureProjectText());
    Frames(100);
    EXPECT_EQ(autosave->writes(), 2) << "nothing new, nothing written";
    EXPECT_TRUE(program::ScratchProgrammingProxy::GetProjectNameList().empty()) << "no named project is written";
    autosave->Discard();  // a clean exit
    EXPECT_FALSE(RecoveryAutosave::HasRecovery());
    EXPECT_EQ(RecoveryOfferView::OpenIfNeeded([](const std::string&) { return true; }), nullptr);
}

// Beside an edit history (as on the editor screen) the write is the step the history recorded:
// the workspace is captured once per edit, not again for the recovery file.
TEST_F(RecoveryAutosaveTest, BesideAHistoryTheRecordedStepIsWrittenWithoutASecondCapture) {
    struct CountingHost : bbtest::ProjectTextHost {
        using ProjectTextHost::ProjectTextHost;
        std::string CaptureProjectText() override {
            ++captures;
            return ProjectTextHost::CaptureProjectText();
        }
        int captures = 0;
    } counting(blockRoot);
    editor::workspace::EditHistory history(counting);
    autosave->SetHost(&counting);
    autosave->SetHistory(&history);
    for (int i = 0; i < 2; ++i) {
        DragTo(ScreenOf(move, 20, 20), ScreenOf(move, 20, 20) + Vector2{30, -20}, 2);
        ASSERT_TRUE(history.Record());
        const int captured = counting.captures;
        autosave->MarkEdited();
        Frames(i == 0 ? 1 : 70);
        EXPECT_EQ(autosave->writes(), i + 1);
        EXPECT_EQ(counting.captures, captured) << "edit " << i;
        EXPECT_EQ(RecoveryAutosave::ReadRecovery(), history.currentText());
        EXPECT_EQ(history.currentText(), host->CaptureProjectText());
    }
    autosave->SetHistory(nullptr);
}

TEST_F(RecoveryAutosaveTest, GoingToTheBackgroundWritesAPendingEditAtOnce) {
    Edit({30, 0});
    Edit({30, 0});
    ASSERT_TRUE(autosave->pending());
    engine::Input::InjectApplicationPause(true);
    EXPECT_FALSE(autosave->pending());
    EXPECT_EQ(RecoveryAutosave::ReadRecovery(), host->CaptureProjectText());
    engine::Input::InjectApplicationPause(false);
}

TEST_F(RecoveryAutosaveTest, AfterAKillDuringEditingTheRestoreOfferBringsTheLastEditBack) {
    const std::string before = host->CaptureProjectText();
    // The child edits as a child would, lets the autosave run, says what it holds, then waits to
    // be killed.
    const auto report = bbtest::RunChildUntilKilled(
        [&] {
            Edit({40, -20});
            Edit({60, 0});
            Frames(60);
            return host->CaptureProjectText();
        },
        20);
    ASSERT_TRUE(report.killed);
    ASSERT_TRUE(report.said) << "the child said nothing";
    const std::string childText = report.text;
    ASSERT_NE(childText, before);

    // The next start: the offer, in words, and "Get it back" opens the last edit.
    autosave->SetHost(nullptr);
    MakeViewManager();
    ASSERT_TRUE(RecoveryAutosave::HasRecovery());
    std::string restored;
    auto* offer = RecoveryOfferView::OpenIfNeeded([&](const std::string& text) {
        host->RestoreProjectText(text);
        restored = text;
        return true;
    });
    ASSERT_NE(offer, nullptr);
    Frames(1);
    EXPECT_NE(offer->questionText->text().find("get it back"), std::string::npos) << offer->questionText->text();
    engine::WeakRef<RecoveryOfferView> shown(offer);
    TapCentre(offer->restoreButton);
    Frames(2);
    EXPECT_FALSE(shown && shown->failureText->activeSelf());
    EXPECT_EQ(restored, childText);
    EXPECT_EQ(host->CaptureProjectText(), childText) << "the blocks stand where the child left them";
    EXPECT_EQ(ui::UIManager::instance()->GetView(RecoveryOfferView::PATH), nullptr);
}

TEST_F(RecoveryAutosaveTest, StartNewRemovesTheRecoveryAndAFailedRestoreSaysSoAndKeepsIt) {
    Edit({30, 0});
    autosave->SetHost(nullptr);
    MakeViewManager();
    auto* offer = RecoveryOfferView::OpenIfNeeded([](const std::string&) { return false; });
    ASSERT_NE(offer, nullptr);
    Frames(1);
    EXPECT_FALSE(offer->failureText->activeSelf());
    TapCentre(offer->restoreButton);
    EXPECT_TRUE(offer->failureText->activeSelf());
    EXPECT_TRUE(RecoveryAutosave::HasRecovery());
    TapCentre(offer->discardButton);
    Frames(1);
    EXPECT_FALSE(RecoveryAutosave::HasRecovery());
    EXPECT_EQ(ui::UIManager::instance()->GetView(RecoveryOfferView::PATH), nullptr);
}

TEST_F(RecoveryAutosaveTest, OfferPictureInEnglishAndChinese) {
    Edit({30, 0});
    autosave->SetHost(nullptr);
    MakeViewManager();
    for (const char* language : {"English", "ChineseSimplified"}) {
        SCOPED_TRACE(language);
        ui::LocalizationController::instance()->SetLanguage(language);
        auto* offer = RecoveryOfferView::OpenIfNeeded([](const std::string&) { return false; });
        ASSERT_NE(offer, nullptr);
        Frames(1);
        TapCentre(offer->restoreButton);  // the failure line shows too
        Frames(1);
        renderer->Render();
        EXPECT_EQ(bbtest::CompareWithReference(*renderer, std::string("editor_recovery_offer_") + language), "");
        offer->Close();
        Frames(1);
    }
}

}  // namespace
