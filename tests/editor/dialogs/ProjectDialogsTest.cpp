// The save, open and download dialogs on their real layouts, driven by injected taps, typing,
// pasting and long presses on the hand-driven frame loop.
#include <filesystem>

#include "editor/dialogs/DialogTestEnv.h"
#include "editor/dialogs/DownloadProjectView.h"
#include "editor/dialogs/LiveOnlyBlocks.h"
#include "editor/dialogs/OpenProjectView.h"
#include "editor/dialogs/ProjectItem.h"
#include "editor/dialogs/ProjectNameValidator.h"
#include "editor/dialogs/SaveProjectView.h"
#include "platform/engine/input/Input.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/Text.h"
#include "program/BlockKindCatalogue.h"
#include "program/InstructionFactory.h"
#include "resources/ResUtil.h"
#include "shell/DebugUtil.h"
#include "support/LogCapture.h"
#include "ui/Localization.h"

namespace {

namespace fs = std::filesystem;
using editor::dialogs::DownloadProjectView;
using editor::dialogs::LiveOnlyBlocks;
using editor::dialogs::OpenProjectView;
using editor::dialogs::ProjectItem;
using editor::dialogs::ProjectNameValidator;
using editor::dialogs::SaveProjectView;
using bbtest::ChainProject;
using program::ScratchProgrammingProxy;

// Drives the save, open and download dialogs as a user would and checks what they leave behind:
// the stored file, the workspace double's text, the proxy's flags, the tip and which views are
// still open. A typical test stores projects through the controller, opens a view, runs two frames
// so that its layout and list are ready, and then taps or types. Views are looked up again through
// the manager after each step, because a confirmed dialog closes and a kept pointer to it is no
// longer valid. The last tests compare the live-only list and the dialog texts with the compiler
// and the language packs.
class ProjectDialogsTest : public bbtest::DialogTest {
protected:
    // These lookups answer null once the view is closed, which is how the tests tell that a dialog
    // has gone.
    SaveProjectView* SaveView() { return mgr->GetView<SaveProjectView>(SaveProjectView::PATH); }
    OpenProjectView* OpenView() { return mgr->GetView<OpenProjectView>(OpenProjectView::PATH); }
    DownloadProjectView* DownloadView() { return mgr->GetView<DownloadProjectView>(DownloadProjectView::PATH); }
    // Answers null when no item has the name. Most callers use the result directly, so the project
    // must be saved and the list built beforehand.
    ProjectItem* Item(OpenProjectView* v, const std::string& name) {
        for (ProjectItem* item : v->ProjectItems())
            if (item->ProjectName() == name) return item;
        return nullptr;
    }
    // Keeps the order of the list, so comparing the result checks the order as well as the names.
    std::vector<std::string> ItemNames(OpenProjectView* v) {
        std::vector<std::string> names;
        for (ProjectItem* item : v->ProjectItems()) names.push_back(item->ProjectName());
        return names;
    }
    // Stores a project without going through the save dialog. A failed ASSERT inside a helper
    // leaves only the helper, so the test itself would carry on.
    void SaveDirect(const std::string& name, const std::string& text) { ASSERT_TRUE(controller->SaveProject(name, text)); }
};

TEST_F(ProjectDialogsTest, NameRulesPerCharacter) {
    struct Case {
        char32_t c;
        bool accepted;
    };
    // 0xD83D and 0xDE00 are the two UTF-16 surrogate halves of the emoji 0x1F600; halves and whole
    // are refused alike, as is 0x20000, a Chinese character beyond the 16-bit range. The slash is
    // accepted here because names containing it are refused later, on confirm.
    const Case cases[] = {{U'a', true}, {U'中', true}, {U' ', true}, {U'/', true}, {0xD83D, false}, {0xDE00, false},
                          {0x1F600, false}, {0x20000, false}, {0xFFFD, true}};
    for (const Case& c : cases) {
        // A validator answers the character itself to keep it and zero to drop it.
        EXPECT_EQ(ProjectNameValidator::ValidateProjectName("x", 1, c.c), c.accepted ? c.c : U'\0') << int(c.c);
        EXPECT_EQ(ProjectNameValidator::ValidateDownloadName("x", 1, c.c), c.accepted ? c.c : U'\0') << int(c.c);
    }
    // The limit is on the length before insertion: after 19 characters a twentieth still fits,
    // after 20 nothing more does.
    EXPECT_EQ(ProjectNameValidator::ValidateDownloadName(std::string(19, 'a'), 19, U'b'), U'b');
    EXPECT_EQ(ProjectNameValidator::ValidateDownloadName(std::string(20, 'a'), 20, U'b'), U'\0');
    // Twenty Chinese characters are twenty characters.
    std::string zh;
    // Each of these characters takes three bytes in UTF-8, so the text is 60 bytes long while the
    // position passed below is 20.
    for (int i = 0; i < 20; ++i) zh += "中";
    EXPECT_EQ(ProjectNameValidator::ValidateDownloadName(zh, 20, U'b'), U'\0');
}

TEST_F(ProjectDialogsTest, DownloadNameStopsAtTwentyTypedOrPasted) {
    DownloadProjectView* v = DownloadProjectView::Open();
    ASSERT_NE(v, nullptr);
    Frames(2);
    EXPECT_EQ(v->projectNameInputField->text(), "Program");

    TypeInto(v->projectNameInputField, "abcdefghijklmnopqrstu");  // 21 characters
    EXPECT_EQ(v->projectNameInputField->text(), "abcdefghijklmnopqrst");
    // Injected without TypeInto, which would replace the text; this way the key arrives at a field
    // that is already full.
    engine::Input::InjectText("v");
    Frames(1);
    EXPECT_EQ(v->projectNameInputField->text(), "abcdefghijklmnopqrst");

    // A paste that is too long is cut, not refused: of these 23 characters the first 20 stay.
    PasteInto(v->projectNameInputField, "12345678901234567890XYZ");
    EXPECT_EQ(v->projectNameInputField->text(), "12345678901234567890");

    // Pasted text is filtered character by character, so the emoji drops out and the letters on
    // both sides of it join up.
    PasteInto(v->projectNameInputField, "robot\xF0\x9F\x98\x80go");  // an emoji inside
    EXPECT_EQ(v->projectNameInputField->text(), "robotgo");
    // The field holds 7 of 20 characters at this point, so the emoji is turned away for what it is
    // and not for lack of room.
    engine::Input::InjectText("\xF0\x9F\x9A\x80");
    Frames(1);
    EXPECT_EQ(v->projectNameInputField->text(), "robotgo");
}

TEST_F(ProjectDialogsTest, EmojiCannotBeTypedIntoTheProjectName) {
    SaveProjectView* v = SaveProjectView::Open(ChainProject({}));
    ASSERT_NE(v, nullptr);
    Frames(2);
    // The save dialog's own field filters in the same way as the download dialog's.
    TypeInto(v->projectNameInputField, "My\xF0\x9F\x98\x80Robot");
    EXPECT_EQ(v->projectNameInputField->text(), "MyRobot");
}

TEST_F(ProjectDialogsTest, SaveWritesThenSameNameAsksAndReplaceOverwrites) {
    const std::string first = ChainProject({1001}), second = ChainProject({1002});
    SaveProjectView* v = SaveProjectView::Open(first);
    Frames(2);
    TypeInto(v->projectNameInputField, "Car");
    Tap(v->confirmButton);
    EXPECT_EQ(ProjectFile("Car"), first);
    EXPECT_EQ(SaveView(), nullptr);
    EXPECT_TRUE(TipShows(SaveProjectView::SAVED_TIPS));
    EXPECT_EQ(ScratchProgrammingProxy::LastSavedFileName(), "Car");

    // Opened beneath the save dialog so that the end of the test can see it being closed by the
    // replacement.
    OpenProjectView::Open();
    v = SaveProjectView::Open(second);
    Frames(2);
    EXPECT_EQ(v->projectNameInputField->text(), "Car");  // the last saved name
    // Capturing starts just before the tap, so the message must come from this confirm and not
    // from the first save.
    bbtest::LogCapture cap;
    Tap(v->confirmButton);
    EXPECT_TRUE(cap.Contains("Already exist same project name."));
    EXPECT_TRUE(v->IsNameExistPanelShown());
    EXPECT_EQ(SaveView(), v);
    // The question alone must not touch the file; the second text may only arrive with the replace
    // button.
    EXPECT_EQ(ProjectFile("Car"), first);

    Tap(v->confirmReplaceButton);
    EXPECT_EQ(ProjectFile("Car"), second);
    EXPECT_EQ(SaveView(), nullptr);
    EXPECT_EQ(OpenView(), nullptr);  // replacing closes the open dialog too
}

TEST_F(ProjectDialogsTest, NameExistsCancelKeepsTheOldFile) {
    SaveDirect("Car", ChainProject({1001}));
    // Uses the overload that takes a name, so the clash does not depend on which name was saved
    // last.
    SaveProjectView* v = SaveProjectView::Open("Car", ChainProject({1002}));
    Frames(2);
    Tap(v->confirmButton);
    ASSERT_TRUE(v->IsNameExistPanelShown());
    Tap(v->cancelReplaceButton);
    // Cancelling the replacement closes the whole save dialog; it does not lead back to the name
    // field.
    EXPECT_EQ(SaveView(), nullptr);
    EXPECT_EQ(ProjectFile("Car"), ChainProject({1001}));
}

TEST_F(ProjectDialogsTest, BlankNameDoesNothing) {
    SaveProjectView* v = SaveProjectView::Open(ChainProject({}));
    Frames(2);
    // Spaces are accepted one by one while typing, so a name made only of them has to be caught on
    // confirm. It is ignored silently: the dialog stays, nothing is written and no failure is
    // shown.
    TypeInto(v->projectNameInputField, "   ");
    Tap(v->confirmButton);
    EXPECT_EQ(SaveView(), v);
    EXPECT_TRUE(ScratchProgrammingProxy::GetProjectNameList().empty());
    EXPECT_EQ(v->FailureLine(), "");
}

// A save that writes nothing keeps the dialog open with the reason; "saved" is never shown.
TEST_F(ProjectDialogsTest, FailedSaveShowsTheFailureNotSaved) {
    // The projects folder cannot be made: a file stands where it belongs (this also holds when
    // the tests run as root, for whom a read-only folder is still writable).
    std::string dir = ScratchProgrammingProxy::GetCurrentRobotTypeProjectSavePath();
    // The path ends in a separator. With it still there, parent_path would answer the projects
    // folder itself, the next line would create it, and the file could not take its place.
    dir.pop_back();
    // The folders above must exist before the blocking file can be written.
    fs::create_directories(fs::path(dir).parent_path());
    bbtest::WriteBytes(dir, {'x'});

    SaveProjectView* v = SaveProjectView::Open(ChainProject({1001}));
    Frames(2);
    TypeInto(v->projectNameInputField, "Car");
    Tap(v->confirmButton);
    EXPECT_EQ(SaveView(), v);
    EXPECT_EQ(v->FailureLine(), ui::Localization::Get(SaveProjectView::SAVE_FAILED));
    EXPECT_FALSE(TipShows(SaveProjectView::SAVED_TIPS));
    EXPECT_TRUE(ScratchProgrammingProxy::GetProjectNameList().empty());
}

TEST_F(ProjectDialogsTest, RefusedNameIsExplained) {
    SaveProjectView* v = SaveProjectView::Open(ChainProject({1001}));
    Frames(2);
    // Each character of this name is acceptable by itself; the name as a whole is refused on
    // confirm.
    TypeInto(v->projectNameInputField, "../Car");
    Tap(v->confirmButton);
    EXPECT_EQ(SaveView(), v);
    EXPECT_EQ(v->FailureLine(), ui::Localization::Get(SaveProjectView::NAME_REFUSED));
    // This is where the file would land if the name were simply joined to the save folder, one
    // level up from the robot type's own folder.
    EXPECT_FALSE(fs::exists(dataDir().path() / "projects" / "Car"));
    TypeInto(v->projectNameInputField, "Car");
    // Typing a new name clears the old reason at once, without another confirm.
    EXPECT_EQ(v->FailureLine(), "");
}

TEST_F(ProjectDialogsTest, ListIsNewestFirstAndRebuildsAfterSaveAndDelete) {
    OpenProjectView* v = OpenProjectView::Open();
    ASSERT_NE(v, nullptr);
    Frames(2);
    EXPECT_TRUE(v->ProjectItems().empty());
    EXPECT_TRUE(v->emptyListText->gameObject()->activeSelf());

    // Saved past the dialog while the list is open: the list must notice the change by itself,
    // within the one frame that follows.
    SaveDirect("A", ChainProject({}));
    Frames(1);
    ASSERT_EQ(ItemNames(v), (std::vector<std::string>{"A"}));
    EXPECT_FALSE(v->emptyListText->gameObject()->activeSelf());
    EXPECT_EQ(Item(v, "A")->projectNameText->text(), "A");

    // Holding the item for the full second brings up the file operations, where the delete button
    // is.
    Press(Item(v, "A")->gameObject(), 1.0);
    ASSERT_TRUE(v->IsFileOperationRootShown());
    Tap(v->deleteButton);
    EXPECT_FALSE(v->IsFileOperationRootShown());
    EXPECT_TRUE(v->ProjectItems().empty());
    EXPECT_FALSE(ScratchProgrammingProxy::IsProjectNameExist("A"));
}

TEST_F(ProjectDialogsTest, LongPressNeedsOneSecondAndItsReleaseOpensNothing) {
    SaveDirect("Robot", ChainProject({1001}));
    OpenProjectView* v = OpenProjectView::Open();
    Frames(2);
    // A short press opens the project and thereby closes the dialog, so a plain pointer would
    // dangle in the check below. The weak reference turns false instead.
    engine::WeakRef<OpenProjectView> first(v);
    // With frames of 0.02 s this holds the pointer for about 45 frames, and the 1.0 s press
    // further down for about 50, so the threshold lies between them.
    Press(Item(v, "Robot")->gameObject(), 0.9);
    EXPECT_FALSE(first && first->IsFileOperationRootShown());  // the dialog closes as it opens the project
    EXPECT_EQ(workspace->opened.size(), 1u);  // a short press is a tap: opened at once

    // The first press has loaded Robot's blocks into the workspace. With those left in place, a
    // release wrongly taken as a tap would only raise the save question; an empty program lets it
    // open the project and show up in the count.
    workspace->current = ChainProject({});
    v = OpenProjectView::Open();
    Frames(2);
    Press(Item(v, "Robot")->gameObject(), 1.0);
    EXPECT_TRUE(v->IsFileOperationRootShown());
    EXPECT_EQ(v->fileOperationNameText->text(), "Robot");
    EXPECT_EQ(workspace->opened.size(), 1u);
    EXPECT_EQ(OpenView(), v);
}

TEST_F(ProjectDialogsTest, CopyProposesTheNameWithOneAppended) {
    const std::string text = ChainProject({1001, 2006});
    SaveDirect("Robot", text);
    OpenProjectView* v = OpenProjectView::Open();
    Frames(2);

    Press(Item(v, "Robot")->gameObject(), 1.0);
    Tap(v->copyButton);
    SaveProjectView* save = SaveView();
    ASSERT_NE(save, nullptr);
    // The dialog opens with a proposed free name and the text of the stored file, so confirming
    // straight away makes a second file without a clash.
    EXPECT_EQ(save->projectNameInputField->text(), "Robot1");
    EXPECT_EQ(save->projectJsonString(), text);
    Tap(save->confirmButton);
    EXPECT_EQ(ProjectFile("Robot1"), text);
    // An ordinary save leaves the open dialog in place and its list gains the copy, unlike a
    // replacement, which closes both.
    ASSERT_EQ(OpenView(), v);
    EXPECT_EQ(ItemNames(v).size(), 2u);

    Press(Item(v, "Robot1")->gameObject(), 1.0);
    Tap(v->copyButton);
    ASSERT_NE(SaveView(), nullptr);
    // The digit is appended and not counted up: copying Robot1 proposes Robot11, not Robot2.
    EXPECT_EQ(SaveView()->projectNameInputField->text(), "Robot11");
}

TEST_F(ProjectDialogsTest, HeadOnlyWorkspaceOpensAtOnce) {
    const std::string text = ChainProject({1001});
    SaveDirect("Robot", text);
    // Held weakly because the tap below closes the dialog; the check after it must hold whether or
    // not the view still exists.
    engine::WeakRef<OpenProjectView> v(OpenProjectView::Open());
    Frames(2);
    Tap(Item(v.get(), "Robot"));
    EXPECT_FALSE(v && v->IsCurrentSaveRootShown());
    EXPECT_EQ(workspace->opened, (std::vector<std::string>{"Robot"}));
    // The double holds the stored text afterwards, so the project was really handed over and not
    // just named.
    EXPECT_EQ(workspace->current, text);
    EXPECT_EQ(OpenView(), nullptr);
}

// One path through the save question and its expected result. confirmSave has no effect when
// saveFirst is false, since no save dialog opens then.
struct SaveFirstCase {
    const char* name;
    bool saveFirst;     // the question's "save it" (else "don't save")
    bool confirmSave;   // in the save dialog: confirm (else cancel)
    bool savedCurrent;  // the workspace's program was written under "Mine"
};
void PrintTo(const SaveFirstCase& c, std::ostream* os) { *os << c.name; }

class SaveFirst : public ProjectDialogsTest, public ::testing::WithParamInterface<SaveFirstCase> {};

// Every answer to the save question ends with the chosen project open.
TEST_P(SaveFirst, EveryAnswerOpensTheChosenProject) {
    const SaveFirstCase& c = GetParam();
    const std::string chosen = ChainProject({1002}), mine = ChainProject({1001, 1001});
    SaveDirect("Chosen", chosen);
    // The two blocks make the workspace worth saving; without them the tap would open the chosen
    // project directly.
    workspace->current = mine;
    OpenProjectView* v = OpenProjectView::Open();
    Frames(2);
    Tap(Item(v, "Chosen"));
    ASSERT_TRUE(v->IsCurrentSaveRootShown());
    // Nothing may be opened while the question is still unanswered.
    EXPECT_TRUE(workspace->opened.empty());

    if (c.saveFirst) {
        Tap(v->saveCurrentConfirmButton);
        SaveProjectView* save = SaveView();
        ASSERT_NE(save, nullptr);
        // The flag marks this save dialog as part of opening another project; it must be down
        // again at the end, or a later save would count as part of the exchange too.
        EXPECT_TRUE(proxy->isSavingCurrentProject);
        EXPECT_EQ(save->projectJsonString(), mine);
        if (c.confirmSave) {
            TypeInto(save->projectNameInputField, "Mine");
            Tap(save->confirmButton);
        } else {
            // The dialog's cancel button means going on without saving, so the chosen project
            // still opens. Its close button behaves differently and has a test of its own below.
            Tap(save->cancelButton);
        }
    } else {
        Tap(v->saveCurrentCancelButton);
    }
    EXPECT_EQ(workspace->opened, (std::vector<std::string>{"Chosen"}));
    EXPECT_EQ(workspace->current, chosen);
    // Compares two truth values: the file must hold the workspace's text in the confirming case
    // and must not in the other two.
    EXPECT_EQ(ProjectFile("Mine") == mine, c.savedCurrent);
    EXPECT_FALSE(proxy->isSavingCurrentProject);
    EXPECT_EQ(OpenView(), nullptr);
    EXPECT_EQ(SaveView(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Answers, SaveFirst,
                         ::testing::Values(SaveFirstCase{"save_then_confirm", true, true, true},
                                           SaveFirstCase{"save_then_cancel", true, false, false},
                                           SaveFirstCase{"dont_save", false, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProjectDialogsTest, ClosingTheSaveDialogEndsTheSaveFirstExchange) {
    SaveDirect("Chosen", ChainProject({1002}));
    workspace->current = ChainProject({1001, 1001});
    OpenProjectView* v = OpenProjectView::Open();
    Frames(2);
    Tap(Item(v, "Chosen"));
    Tap(v->saveCurrentConfirmButton);
    // Closing abandons the whole exchange: the flag falls and the chosen project is not opened,
    // though cancel would have opened it.
    Tap(SaveView()->closeButton);
    EXPECT_FALSE(proxy->isSavingCurrentProject);
    EXPECT_TRUE(workspace->opened.empty());

    // A later ordinary save opens nothing.
    SaveProjectView* save = SaveProjectView::Open(workspace->current);
    Frames(2);
    TypeInto(save->projectNameInputField, "Later");
    Tap(save->confirmButton);
    // If the pending choice had survived the close, this save would open "Chosen". The open dialog
    // is still the first one.
    EXPECT_TRUE(workspace->opened.empty());
    EXPECT_EQ(OpenView(), v);
}

TEST_F(ProjectDialogsTest, UnreadableProjectIsToldAndTheDialogStays) {
    // Saving does not check the text, so a broken project can be stored; it is found out only when
    // the workspace tries to open it.
    SaveDirect("Broken", "{not a project");
    OpenProjectView* v = OpenProjectView::Open();
    Frames(2);
    Tap(Item(v, "Broken"));
    EXPECT_TRUE(workspace->opened.empty());
    // The dialog stays so that another project can be chosen.
    EXPECT_EQ(OpenView(), v);
    EXPECT_TRUE(TipShows(OpenProjectView::OPEN_FAILED));
}

TEST_F(ProjectDialogsTest, EmptyProjectFileIsNotCopied) {
    // An empty text can be saved as well, so the file exists and is listed, yet there is nothing
    // in it to copy.
    SaveDirect("Empty", "");
    OpenProjectView* v = OpenProjectView::Open();
    Frames(2);
    Press(Item(v, "Empty")->gameObject(), 1.0);
    Tap(v->copyButton);
    EXPECT_EQ(SaveView(), nullptr);
    // Copying has to read the project first, so it reports the same text as a failed opening.
    EXPECT_TRUE(TipShows(OpenProjectView::OPEN_FAILED));
}

TEST_F(ProjectDialogsTest, DownloadNamesLiveOnlyBlocksAndStillWritesTheFile) {
    // 1005 appears twice but is named once below, and 1001 is not live-only. The names follow the
    // order of first use: 1005, 3018, 2008.
    workspace->current = ChainProject({1005, 1001, 3018, 2008, 1005});
    DownloadProjectView* v = DownloadProjectView::Open();
    Frames(2);
    EXPECT_TRUE(proxy->isDownloadingProject());
    const std::string line = v->LiveOnlyLine();
    // Builds the key of a block's name from its numeric code, for instance the prefix followed by
    // 1005.
    auto name = [](int code) { return ui::Localization::Get(LiveOnlyBlocks::BLOCK_NAME_PREFIX + std::to_string(code)); };
    // The separator is written out although the packs have a key for it, so the expected line
    // holds for the language the test starts in.
    EXPECT_EQ(line, shell::DebugUtil::Format(ui::Localization::Get(LiveOnlyBlocks::LIVE_ONLY_TIPS),
                                             name(1005) + ", " + name(3018) + ", " + name(2008)));

    TypeInto(v->projectNameInputField, "Dance");
    Tap(v->confirmButton);
    const fs::path file = fs::path(resources::ResUtil::GetLocalRootDirectory()) / "Dance";
    ASSERT_TRUE(fs::exists(file));
    // Eight records of 40 bytes make 320. Live-only blocks are announced but not left out, so all
    // five blocks count.
    EXPECT_EQ(fs::file_size(file), 40u * 8);  // header, name, five blocks, end
    EXPECT_EQ(ScratchProgrammingProxy::LastDownloadFileName(), "Dance");
    EXPECT_EQ(DownloadView(), nullptr);
    EXPECT_TRUE(TipShows(DownloadProjectView::READY_TIPS));
}

TEST_F(ProjectDialogsTest, ProgramWithoutLiveOnlyBlocksShowsNoNotice) {
    workspace->current = ChainProject({1001, 2006, 1006});
    DownloadProjectView* v = DownloadProjectView::Open();
    Frames(2);
    // With no live-only kind in the program the line is empty, without the sentence around it.
    EXPECT_EQ(v->LiveOnlyLine(), "");
}

TEST_F(ProjectDialogsTest, FailedDownloadKeepsTheDialogWithTheReason) {
    // A folder where the download file should go: it cannot be replaced.
    fs::create_directories(fs::path(resources::ResUtil::GetLocalRootDirectory()) / "Dance");
    DownloadProjectView* v = DownloadProjectView::Open();
    Frames(2);
    TypeInto(v->projectNameInputField, "Dance");
    Tap(v->confirmButton);
    EXPECT_EQ(DownloadView(), v);
    EXPECT_EQ(v->FailureLine(), ui::Localization::Get(DownloadProjectView::DOWNLOAD_FAILED));
    // A failed download must not be remembered as the last one.
    EXPECT_NE(ScratchProgrammingProxy::LastDownloadFileName(), "Dance");
    EXPECT_FALSE(TipShows(DownloadProjectView::READY_TIPS));

    // The same dialog is used again; the new reason has to replace the earlier one.
    TypeInto(v->projectNameInputField, "a/b");
    Tap(v->confirmButton);
    EXPECT_EQ(v->FailureLine(), ui::Localization::Get(DownloadProjectView::NAME_REFUSED));

    Tap(v->cancelButton);
    EXPECT_EQ(DownloadView(), nullptr);
    // Cancelling must also clear the flag that was set when the dialog opened.
    EXPECT_FALSE(proxy->isDownloadingProject());
}

// The live-only list matches the compiler: a kind is on it exactly when its records carry
// function code 0. Sensors are compiled as an If condition, every other device kind as a block.
TEST_F(ProjectDialogsTest, LiveOnlyKindsAreThoseCompiledToFunctionCodeZero) {
    using program::BlockFamily;
    using program::Instruction;
    for (const program::BlockKind& kind : program::BlockKindCatalogue::Kinds()) {
        // Only the device families are compared with the list; other kinds are passed over.
        if (kind.family != BlockFamily::Motion && kind.family != BlockFamily::SoundAndLight &&
            kind.family != BlockFamily::Sensor)
            continue;
        auto main = program::InstructionFactory::Create(program::InstructionItemType::MainInstructionItem);
        auto block = program::InstructionFactory::Create(kind.type);
        // The show block belongs to the sensor family but stands as a block of its own, so it is
        // not placed in a condition.
        const bool reporter = kind.family == BlockFamily::Sensor && kind.type != program::InstructionItemType::ShowInstructionItem;
        if (reporter) {
            auto cond = program::InstructionFactory::Create(program::InstructionItemType::IfInstructionItem);
            cond->ifConditionInstruction = block;
            // The branch gets a move block as its body. Its record is scanned too, so it must be a
            // kind with a function code other than 0, or every sensor would look live-only.
            cond->ifTrueInstruction = program::InstructionFactory::Create(program::InstructionItemType::MoveInstructionItem);
            main->subsequentInstruction = cond;
        } else {
            main->subsequentInstruction = block;
        }
        bool codeZero = false;
        const auto& records = downloads->GetScratchDownloadCommandList("k", main.get());
        // Skips the header and name records in front and the end record behind. A single block
        // gives four records, so only index 2 is looked at. Writing i + 1 < size avoids the
        // wrap-around that size - 1 would have on an empty list.
        for (size_t i = 2; i + 1 < records.size(); ++i) {
            const auto& b = records[i].Bytes();
            // The function code takes up two bytes, so it is 0 only when both are; one matching
            // record is enough.
            if (b[8] == 0 && b[9] == 0) codeZero = true;
        }
        EXPECT_EQ(LiveOnlyBlocks::IsLiveOnly(kind.type), codeZero) << kind.typeName;
        // Reads as an implication: a kind compiled to code 0 must have a name text for the notice,
        // while the others may go without.
        EXPECT_TRUE(ui::Localization::Has(LiveOnlyBlocks::BLOCK_NAME_PREFIX + std::to_string(kind.code())) ||
                    !codeZero)
            << kind.typeName;
    }
}

TEST_F(ProjectDialogsTest, DialogTextsAreInEveryPack) {
    const char* keys[] = {SaveProjectView::SAVED_TIPS, SaveProjectView::SAVE_FAILED, SaveProjectView::NAME_REFUSED,
                          OpenProjectView::OPEN_FAILED, OpenProjectView::DELETE_FAILED, DownloadProjectView::READY_TIPS,
                          DownloadProjectView::DOWNLOAD_FAILED, DownloadProjectView::NAME_REFUSED,
                          LiveOnlyBlocks::LIVE_ONLY_TIPS, LiveOnlyBlocks::NAME_SEPARATOR};
    for (const char* language : {"English", "ChineseSimplified", "ChineseTraditional"}) {
        // Has asks about the language now set, so each pack must be selected before its keys are
        // checked.
        lang->SetLanguage(language);
        for (const char* key : keys) EXPECT_TRUE(ui::Localization::Has(key)) << language << ": " << key;
        // The names are looked up for the kinds on the list itself, so a kind added there without
        // a text in one of the packs fails here.
        for (auto type : LiveOnlyBlocks::Kinds())
            EXPECT_TRUE(ui::Localization::Has(LiveOnlyBlocks::BLOCK_NAME_PREFIX + std::to_string(static_cast<int>(type))))
                << language << ": " << static_cast<int>(type);
    }
}

}  // namespace
