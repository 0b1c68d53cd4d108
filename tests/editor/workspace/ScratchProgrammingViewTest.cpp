// The editor screen driven as a child drives it: palette, drags, run and stop, lock, copy and
// paste, save and open, the connection indicator, background and the controller screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "editor/blocks/InstructionRunningStateIndicator.h"
#include "editor/blocks/MainProgramInstructionItem.h"
#include "editor/dialogs/DownloadProjectView.h"
#include "editor/dialogs/OpenProjectView.h"
#include "editor/dialogs/ProjectItem.h"
#include "editor/dialogs/SaveProjectView.h"
#include "editor/numpad/Numpad.h"
#include "editor/workspace/WorkspaceTest.h"
#include "platform/engine/input/Input.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/InputField.h"
#include "program/ActionInstructions.h"
#include "program/ProjectFormat.h"
#include "program/ScratchProgrammingController.h"
#include "resources/ResUtil.h"
#include "shell/Adapter.h"
#include "ui/LocalizationController.h"
#include "ui/UIManager.h"

namespace {

using editor::blocks::InstructionItemBase;
using engine::Vector2;
using program::ScratchProgrammingProxy;

constexpr int32_t MOVE = 1001;

// Tips are compared through their localization key, so the tests do not depend on the wording.
std::string L(const std::string& key) { return ui::LocalizationController::Get(key); }
// The open dialog of type V, or null when there is no view manager or the dialog is not open.
template <typename V>
V* Dialog() { return ui::UIManager::instance() ? ui::UIManager::instance()->GetView<V>(V::PATH) : nullptr; }

// Gives -1 for a block whose instruction is no movement, so a check for a real speed also proves
// the kind of block.
int SpeedOf(InstructionItemBase* b) {
    auto* m = dynamic_cast<program::MovementInstuction*>(b->Instruction().get());
    return m ? m->speed : -1;
}

// A block without an indicator counts as not running.
bool Running(InstructionItemBase* b) { return b->runningStateIndicator() && b->runningStateIndicator()->isRunning(); }

// A head block with a move block (speed 30) under it and a free move block (speed 40).
const char* kProgram = R"({"serializableInstructionItemList":[
  {"instructionItemType":1,"x":200,"y":-150,
   "subsequentInstructionString":"{\"instructionItemType\":1001,\"x\":0,\"y\":0,\"serializableInstructionItemData\":{\"keys\":[\"MoveDirectionIndex\",\"MoveSpeed\"],\"values\":[\"0\",\"30\"]}}"},
  {"instructionItemType":1001,"x":700,"y":-420,
   "serializableInstructionItemData":{"keys":["MoveDirectionIndex","MoveSpeed"],"values":["1","40"]}}]})";

class ScratchProgrammingViewTest : public bbtest::WorkspaceTest {
protected:
    void SetUp() override {
        WorkspaceTest::SetUp();
        OpenEditor();
    }
    // The block attached under the head block and the free one of kProgram.
    void LoadProgram() {
        // Every block is replaced here, so this has to come before a test takes any block pointers
        // of its own.
        ASSERT_TRUE(view->OpenProjectText(kProgram));
        Frames(2);
        ASSERT_EQ(Top().size(), 2u);
        attached = view->headBlock()->subsequentInstructionItem();
        // The top-level blocks come in the order of the text: the head first, then the free block.
        free = Top()[1];
        ASSERT_NE(attached, nullptr);
        ASSERT_NE(free, nullptr);
    }
    // Both pointers are good only until the next project is opened, which destroys the blocks they
    // point to.
    InstructionItemBase* attached = nullptr;
    InstructionItemBase* free = nullptr;
};

TEST_F(ScratchProgrammingViewTest, OpensWithTheHeadBlockAndEveryPanelClosed) {
    ASSERT_EQ(Top().size(), 1u);
    EXPECT_NE(view->headBlock(), nullptr);
    for (const char* p : {"MoveModulePanel", "ImplementModulePanel", "SpecialModulePanel", "LogicModulePanel",
                          "AlgorithmModulePanel", "DeleteArea", "CopyMenu", "CloseAllButton"})
        EXPECT_FALSE(Active(p)) << p;
    EXPECT_TRUE(Active("TopBar/Buttons/LockBtn"));
    EXPECT_FALSE(Active("TopBar/Buttons/UnlockBtn"));
    // The proxy holds the view weakly, hence the lock. The cast picks the interface part of the
    // view, which is what the proxy points to.
    EXPECT_EQ(ScratchProgrammingProxy::instance()->scratchProgramView.lock().get(),
              static_cast<program::IScratchProgramView*>(view));
}

TEST_F(ScratchProgrammingViewTest, CategoryTogglesOpenOnePanelAndCloseAllHidesThem) {
    Tap(Element("Categories/LogicToggle"));
    EXPECT_TRUE(Active("LogicModulePanel"));
    EXPECT_TRUE(Active("CloseAllButton"));
    Tap(Element("Categories/MoveToggle"));  // a second toggle: the panels follow the toggles
    EXPECT_TRUE(Active("MoveModulePanel"));
    Tap(Element("CloseAllButton"));
    // The logic panel was opened first and the move panel second; closing has to hide both, not
    // just the latest.
    for (const char* p : {"MoveModulePanel", "LogicModulePanel", "CloseAllButton"}) EXPECT_FALSE(Active(p)) << p;
}

TEST_F(ScratchProgrammingViewTest, HeadOnlyIsEmptyAndOneDraggedBlockIsNot) {
    // The head block does not count as content: the panel is empty with one top-level block and no
    // longer empty with two.
    EXPECT_TRUE(view->isMainPanelEmpty());
    InstructionItemBase* b = DragFromPalette("Move", MOVE, {800, 400});
    ASSERT_NE(b, nullptr);
    EXPECT_FALSE(Active("MoveModulePanel"));  // a template dragged out closes the palette
    EXPECT_EQ(Top().size(), 2u);
    EXPECT_FALSE(view->isMainPanelEmpty());
    EXPECT_EQ(SpeedOf(b), 50);  // a fresh block takes the kind's defaults
}

TEST_F(ScratchProgrammingViewTest, TheDeleteAreaShowsOnlyWhileABlockOtherThanTheHeadIsDragged) {
    InstructionItemBase* b = DragFromPalette("Move", MOVE, {800, 400});
    ASSERT_NE(b, nullptr);
    InstructionItemBase* head = view->headBlock();
    // The head goes first: dragging it must not bring up the delete area.
    Press(On(head));
    MoveTo(On(head, 124, 80));
    EXPECT_FALSE(Active("DeleteArea"));
    Release();
    Press(On(b));
    MoveTo({500, 500});
    // The pointer is still well away from the area, so it is the drag itself that brings it up,
    // not hovering over it.
    EXPECT_TRUE(Active("DeleteArea"));
    MoveTo({150, 300});  // over the delete area
    Frames(2);
    Release();
    Frames(1);
    EXPECT_FALSE(Active("DeleteArea"));
    // Only the head is left, so releasing over the area removed the block rather than just
    // dropping it there.
    EXPECT_EQ(Top().size(), 1u);  // thrown away
}

TEST_F(ScratchProgrammingViewTest, AFreeBlockIsSavedAndReopenedAtItsPlaceAndIgnoredByARun) {
    LoadProgram();
    // Copied now, because opening another project below destroys the free block.
    const Vector2 freeAt = free->rectTransform()->anchoredPosition();
    // Save asks for a name in the save dialog; its confirm writes the project.
    Tap(Element("TopBar/Buttons/SaveBtn"));
    auto* save = Dialog<editor::dialogs::SaveProjectView>();
    ASSERT_NE(save, nullptr);
    save->projectNameInputField->SetText("Square dance");
    Tap(save->confirmButton->gameObject());
    EXPECT_EQ(TipText(), L(editor::dialogs::SaveProjectView::SAVED_TIPS));
    // Puts a lone head on the workspace, so that the blocks checked later can only have come from
    // the saved project.
    ASSERT_TRUE(view->OpenProjectText(R"({"serializableInstructionItemList":[{"instructionItemType":1,"x":90,"y":-90}]})"));
    Frames(1);
    ASSERT_EQ(Top().size(), 1u);

    // Open lists the saved projects; a tap on one opens it (only the head block is on the workspace).
    Tap(Element("TopBar/Buttons/OpenBtn"));
    auto* open = Dialog<editor::dialogs::OpenProjectView>();
    ASSERT_NE(open, nullptr);
    Frames(2);
    editor::dialogs::ProjectItem* item = nullptr;
    // Looks the entry up by its name, so the test does not rely on the order of the list; it stays
    // null if the save is not listed.
    for (auto* i : open->ProjectItems())
        if (i->ProjectName() == "Square dance") item = i;
    ASSERT_NE(item, nullptr);
    Tap(item->gameObject());
    Frames(1);
    ASSERT_EQ(Top().size(), 2u);
    InstructionItemBase* reopened = Top()[1];
    EXPECT_EQ(reopened->instructionItemType, MOVE);
    // Compared exactly: the position has to come through saving and reading without any rounding.
    EXPECT_EQ(reopened->rectTransform()->anchoredPosition().x, freeAt.x);
    EXPECT_EQ(reopened->rectTransform()->anchoredPosition().y, freeAt.y);
    // The free block has speed 40 and the one under the head 30, so the two checks would also
    // catch blocks that had changed places.
    EXPECT_EQ(SpeedOf(reopened), 40);
    InstructionItemBase* underHead = view->headBlock()->subsequentInstructionItem();
    ASSERT_NE(underHead, nullptr);
    EXPECT_EQ(SpeedOf(underHead), 30);

    Tap(Element("TopBar/Buttons/ExecuteBtn"));
    Frames(1);
    // Only the chain under the head runs; the free block stays idle both during the run and after
    // it.
    EXPECT_TRUE(Running(underHead));
    EXPECT_FALSE(Running(reopened));
    Frames(15);  // the move block's run is over: the chain has completed, the free block never ran
    EXPECT_FALSE(Running(underHead));
    EXPECT_FALSE(Running(reopened));
    EXPECT_TRUE(view->headBlock()->mainProgramInstruction->isExecuteComplete);
}

TEST_F(ScratchProgrammingViewTest, OpeningAProjectReplacesEveryBlockAndAnUnreadableOneChangesNothing) {
    LoadProgram();
    // Saved straight through the controller, without the dialog. The text is that of the loaded
    // program, whose head stands at x 200.
    ASSERT_TRUE(program::ScratchProgrammingController::instance()->SaveProject("two", view->GetCurrentProjectJsonString()));
    ASSERT_TRUE(view->OpenProjectText(R"({"serializableInstructionItemList":[{"instructionItemType":1,"x":90,"y":-90}]})"));
    Frames(1);
    // A weak reference reads as null once its block is destroyed, which shows that the head was
    // replaced and not merely moved.
    engine::WeakRef<InstructionItemBase> oldHead(view->headBlock());
    proxy->OnOpenProject("two");  // what the open dialog ends in
    Frames(1);
    EXPECT_EQ(oldHead.get(), nullptr);
    ASSERT_EQ(Top().size(), 2u);
    // 200 is the saved head's position; the head it replaced stood at 90.
    EXPECT_EQ(view->headBlock()->rectTransform()->anchoredPosition().x, 200);

    const auto before = AllBlocks();
    // Nothing was saved under this name, so opening it fails and must leave the blocks alone.
    proxy->OnOpenProject("no such project");
    Frames(1);
    EXPECT_EQ(AllBlocks(), before);
}

TEST_F(ScratchProgrammingViewTest, RunWhileTheChainHasNotCompletedStopsInstead) {
    LoadProgram();
    Tap(Element("TopBar/Buttons/ExecuteBtn"));
    EXPECT_TRUE(Running(attached));
    // The same button as before: while the chain is under way, its press means stop.
    Tap(Element("TopBar/Buttons/ExecuteBtn"));
    EXPECT_FALSE(Running(attached));
    // Stopping is not completing: right after the stop the flag is still false.
    EXPECT_FALSE(view->headBlock()->mainProgramInstruction->isExecuteComplete);
    // Complete again: the next press starts a run.
    Tap(Element("TopBar/Buttons/ExecuteBtn"));
    EXPECT_TRUE(Running(attached));
}

TEST_F(ScratchProgrammingViewTest, LosingTheConnectionStopsEveryInstructionAndShowsTheScanning) {
    LoadProgram();
    // ScanningImg shows while connected and Scanning while not, which their names do not tell.
    EXPECT_TRUE(Active("TopBar/Connection/ScanningImg"));
    EXPECT_FALSE(Active("TopBar/Connection/Scanning"));
    Tap(Element("TopBar/Buttons/ExecuteBtn"));
    // Now two separate runs are going, the head's chain and the free block, and losing the
    // connection has to end both.
    Tap(On(free));  // a tap runs a free block on its own
    ASSERT_TRUE(Running(attached));
    ASSERT_TRUE(Running(free));
    // The state is changed before the handlers are called, so a handler that asks for it already
    // finds the connection gone.
    recv->SetIsConnected(false);
    recv->scanningResultHandler.Invoke(false);
    Frames(1);
    EXPECT_FALSE(Running(attached));
    EXPECT_FALSE(Running(free));
    EXPECT_FALSE(Active("TopBar/Connection/ScanningImg"));
    EXPECT_TRUE(Active("TopBar/Connection/Scanning"));
    EXPECT_TRUE(Active("TopBar/Connection/StateOff"));
    // A run now only tells the child to connect.
    const size_t sent = frames.size();
    Tap(Element("TopBar/Buttons/ExecuteBtn"));
    EXPECT_EQ(TipText(), L("ui.scratch_programming_view.robot_not_connected_tips"));
    EXPECT_FALSE(Running(attached));
    // The press sent nothing at all: the number of frames is the same as before it.
    EXPECT_EQ(frames.size(), sent);
}

TEST_F(ScratchProgrammingViewTest, TheIndicatorTurnsClockwiseWhileConnected) {
    auto* bg = view->scanningBgImg;
    ASSERT_NE(bg, nullptr);
    // A full turn in 5 s is 72 degrees a second, and clockwise counts as negative. Fifty frames to
    // the second make 1.44 degrees a frame, so the tolerance of 3 allows for about two frames.
    Frames(50);  // 1 s of the 5 s turn
    EXPECT_NEAR(bg->localRotation(), -72, 3);
}

TEST_F(ScratchProgrammingViewTest, PastingTwiceMakesTwoIndependentCopiesWithTheSourcesValues) {
    LoadProgram();
    // Nothing copied yet: a long press on the empty workspace shows nothing.
    Press({900, 650});
    Hold(1.2);
    Release();
    EXPECT_FALSE(Active("CopyMenu"));

    // On a block the menu offers copying; pasting stays disabled because nothing has been copied
    // yet.
    Press(On(free));
    Hold(1.2);
    Release();
    ASSERT_TRUE(Active("CopyMenu"));
    EXPECT_TRUE(view->copyButton->IsInteractable());
    EXPECT_FALSE(view->pasteButton->IsInteractable());
    Tap(Element("CopyMenu/Frame/CopyBtn"));
    EXPECT_FALSE(Active("CopyMenu"));

    std::vector<InstructionItemBase*> copies;
    // Each round presses another empty spot. There the menu is the other way round: no block to
    // copy, but something to paste.
    for (Vector2 at : {Vector2{600, 300}, Vector2{900, 200}}) {
        Press(at);
        Hold(1.2);
        Release();
        ASSERT_TRUE(Active("CopyMenu"));
        EXPECT_FALSE(view->copyButton->IsInteractable());
        EXPECT_TRUE(view->pasteButton->IsInteractable());
        // The blocks before the paste are noted so that the new one is found as the difference,
        // wherever it lands in the list.
        const auto before = Top();
        Tap(Element("CopyMenu/Frame/PasteBtn"));
        Frames(1);
        for (auto* b : Top())
            if (std::find(before.begin(), before.end(), b) == before.end()) copies.push_back(b);
    }
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_NE(copies[0], copies[1]);
    // Copies that shared an instruction would change together when one of them is edited.
    EXPECT_NE(copies[0]->Instruction(), copies[1]->Instruction());
    for (auto* c : copies) {
        // 40 is the source's speed; a fresh move block would have 50, so this tells a copy from a
        // new block.
        EXPECT_EQ(SpeedOf(c), 40);
        EXPECT_FALSE(c->shouldLoadDefaultData);
    }
    // A copy appears where the long press was, within 2 units sideways.
    EXPECT_NEAR(On(copies[0], 0, 0).x, 600, 2);
    EXPECT_NEAR(On(copies[1], 0, 0).x, 900, 2);
    // Moving one leaves the other where it was.
    const Vector2 other = On(copies[1], 0, 0);
    DragTo(On(copies[0]), {600, 500});
    EXPECT_EQ(On(copies[1], 0, 0).x, other.x);
    EXPECT_EQ(On(copies[1], 0, 0).y, other.y);
}

TEST_F(ScratchProgrammingViewTest, LockedRunAndStopDoNothingUntilUnlocked) {
    LoadProgram();
    Tap(Element("TopBar/Buttons/LockBtn"));
    EXPECT_TRUE(proxy->IsLocked());
    EXPECT_TRUE(Active("TopBar/Buttons/UnlockBtn"));
    EXPECT_FALSE(Active("TopBar/Buttons/LockBtn"));
    // Taken after locking, so that the count below covers only what is tried while locked.
    const size_t sent = frames.size();
    EXPECT_FALSE(view->executeButton->IsInteractable());
    EXPECT_FALSE(view->stopButton->IsInteractable());
    Tap(Element("TopBar/Buttons/ExecuteBtn"));
    // These calls go past the disabled buttons, so the lock has to hold in the view's own methods
    // too and not only in the buttons.
    view->ClickExecuteProgramButton();  // the scripts' run while locked
    view->ClickStopButton();
    EXPECT_FALSE(Running(attached));
    EXPECT_EQ(frames.size(), sent);
    Tap(Element("TopBar/Buttons/UnlockBtn"));
    EXPECT_FALSE(proxy->IsLocked());
    // The same press that did nothing before now starts the run, so the lock leaves nothing
    // behind.
    Tap(Element("TopBar/Buttons/ExecuteBtn"));
    EXPECT_TRUE(Running(attached));
}

TEST_F(ScratchProgrammingViewTest, StopAndGoingToTheBackgroundStopTheRunAndTheRobot) {
    LoadProgram();
    Tap(Element("TopBar/Buttons/ExecuteBtn"));
    ASSERT_TRUE(Running(attached));
    Tap(Element("TopBar/Buttons/StopBtn"));
    EXPECT_FALSE(Running(attached));
    Frames(30);  // the three sends are spread over frames
    // Counts the stop messages among all frames sent. The size is tested first because the bytes
    // at 5 and 6 are read, which needs at least seven.
    int stops = 0;
    for (const auto& f : frames)
        if (f.size() > 6 && f[5] == 36 && f[6] == 1) ++stops;
    EXPECT_EQ(stops, 3);  // the stop message, three times

    Tap(Element("TopBar/Buttons/ExecuteBtn"));
    ASSERT_TRUE(Running(attached));
    // Going to the background while a chain is running has to stop it without any press.
    engine::Input::InjectApplicationPause(true);
    Frames(1);
    EXPECT_FALSE(Running(attached));
    engine::Input::InjectApplicationPause(false);

    // Leaving the screen from the scripts reaches the view through the run control.
    Tap(Element("TopBar/Buttons/ExecuteBtn"));
    Tap(On(free));
    ASSERT_TRUE(Running(attached));
    ASSERT_TRUE(Running(free));
    program::ScratchProgrammingController::instance()->LuaBackFromScratch();
    EXPECT_FALSE(Running(attached));
    EXPECT_FALSE(Running(free));
}

TEST_F(ScratchProgrammingViewTest, DownloadWritesTheFileAndAFailureIsShown) {
    LoadProgram();
    // Send asks for the file's name in the download dialog, proposing the last one.
    Tap(Element("TopBar/Buttons/DownloadBtn"));
    auto* dl = Dialog<editor::dialogs::DownloadProjectView>();
    ASSERT_NE(dl, nullptr);
    // The field is compared before a new name is typed; after the confirm, the stored name must be
    // the typed one.
    EXPECT_EQ(dl->projectNameInputField->text(), ScratchProgrammingProxy::LastDownloadFileName());
    dl->projectNameInputField->SetText("Dance");
    Tap(dl->confirmButton->gameObject());
    EXPECT_EQ(TipText(), L(editor::dialogs::DownloadProjectView::READY_TIPS));
    EXPECT_EQ(ScratchProgrammingProxy::LastDownloadFileName(), "Dance");
    EXPECT_FALSE(proxy->isDownloadingProject());
    // The path is built from the stored name, so the file must have been written under the very
    // name the proxy remembers.
    const std::filesystem::path file =
        std::filesystem::path(resources::ResUtil::GetLocalRootDirectory()) / ScratchProgrammingProxy::LastDownloadFileName();
    ASSERT_TRUE(std::filesystem::exists(file)) << file;
    EXPECT_EQ(std::filesystem::file_size(file) % 40, 0u);
    // Needed beside the check for multiples of 40, which an empty file would pass as well.
    EXPECT_GT(std::filesystem::file_size(file), 0u);

    // No head block: nothing to send, and the child is told.
    ASSERT_TRUE(view->OpenProjectText(R"({"serializableInstructionItemList":[]})"));
    Frames(1);
    Tap(Element("TopBar/Buttons/DownloadBtn"));
    // Fetched again, since the first dialog closed after its download and the old pointer must not
    // be used.
    dl = Dialog<editor::dialogs::DownloadProjectView>();
    ASSERT_NE(dl, nullptr);
    Tap(dl->confirmButton->gameObject());
    ASSERT_EQ(Dialog<editor::dialogs::DownloadProjectView>(), dl) << "the dialog stays open with the reason";
    EXPECT_EQ(dl->failureText->text(), L(editor::dialogs::DownloadProjectView::DOWNLOAD_FAILED));
}

// Going to the controller screen stores the program, and coming back loads it again.
TEST_F(ScratchProgrammingViewTest, TheControllerScreenKeepsTheProgramAsTheDefaultProject) {
    LoadProgram();
    Tap(Element("TopBar/Buttons/ControllerBtn"));
    EXPECT_EQ(shell::Adapter::currentSceneName, "cerida");
    ASSERT_NE(ScratchProgrammingProxy::GetDefaultProjectSerializableInstructionItemList(), nullptr);
    // Replaces the workspace in the meantime, so that what comes back can only be the stored
    // program and not blocks left standing.
    ASSERT_TRUE(view->OpenProjectText(R"({"serializableInstructionItemList":[{"instructionItemType":1,"x":90,"y":-90}]})"));
    Frames(1);
    shell::Adapter::BackToLastScene();
    // The test calls this itself to have the view take up the default project again.
    view->OnBecameActive();
    Frames(1);
    ASSERT_EQ(Top().size(), 2u);
    EXPECT_EQ(SpeedOf(view->headBlock()->subsequentInstructionItem()), 30);
}

// A flat project text: one head block with `stacks` stacks of `perStack` move blocks below each
// other (the first under the head).
std::string FlatProgram(int stacks, int perStack) {
    // Makes stacks * perStack + 1 blocks, the one being the head. For 2 stacks of 2, the head is 1
    // with 2 and 3 below it, the second stack is 4 and 5, and the top-level list reads 1,4.
    std::string blocks, tops;
    int id = 0;
    auto block = [&](int code, int next) {
        // Ids start at 1, because 0 in a link means that nothing hangs there.
        ++id;
        if (!blocks.empty()) blocks += ',';
        blocks += "{\"id\":" + std::to_string(id) + ",\"instructionItemType\":" + std::to_string(code) +
                  ",\"x\":0,\"y\":0,\"ifConditionInstruction\":0,\"ifTrueInstruction\":0,\"ifFalseInstruction\":0,"
                  "\"loopInstruction\":0,\"operand1Instruction\":0,\"operand2Instruction\":0,\"subsequentInstruction\":" +
                  std::to_string(next) + ",\"serializableInstructionItemData\":{\"keys\":[],\"values\":[]}}";
    };
    for (int s = 0; s < stacks; ++s) {
        const int first = id + 1;
        if (s == 0) block(1, perStack > 0 ? first + 1 : 0);
        // The next id is worked out before the call raises the counter: this block becomes id + 1,
        // so the one below it is id + 2. With id at 1, block 2 links to 3; the last of a stack
        // links to 0.
        for (int i = 0; i < perStack; ++i) block(1001, i + 1 < perStack ? id + 2 : 0);
        tops += (tops.empty() ? "" : ",") + std::to_string(first);
    }
    return "{\"flatProjectVersion\":1,\"serializableInstructionItemList\":[" + tops + "],\"blocks\":[" + blocks + "]}";
}

// What the editor cannot open leaves the workspace as it was and says so: a file that is no
// project, a program with too many blocks, one with too long a chain of blocks one below the other.
TEST_F(ScratchProgrammingViewTest, AFileThatCannotBeOpenedLeavesTheWorkspaceAndSaysSo) {
    using View = editor::workspace::ScratchProgrammingView;
    // The limits are taken from the view, so the test follows them when they change.
    const int tooMany = static_cast<int>(View::MAX_OPEN_BLOCKS), tooDeep = static_cast<int>(View::MAX_OPEN_NESTING);
    // The head comes on top of the stacks: four stacks of a quarter of the limit make one block
    // too many when the limit divides by four, and a stack of the full depth makes the chain one
    // too long.
    const std::vector<std::pair<const char*, std::string>> files{
        {"not a project", "{not a project"},
        {"too many blocks", FlatProgram(4, tooMany / 4)},
        {"too long a stack", FlatProgram(1, tooDeep)},
    };
    LoadProgram();
    bbtest::TempDir dir("bbproj");
    const auto before = AllBlocks();
    for (const auto& [what, text] : files) {
        const std::string path = (dir.path() / "file.json").string();
        // The stream is a temporary, so the file is written out and closed at the end of this
        // line, before the view opens it. Each round overwrites the same file.
        std::ofstream(path, std::ios::trunc) << text;
        EXPECT_FALSE(view->OpenProjectFile(path)) << what;
        EXPECT_EQ(AllBlocks(), before) << what;
        EXPECT_EQ(TipText(), L(View::OPEN_TIPS_FAIL)) << what;
        // Without the wait, the tip of this round could still be up and satisfy the next round's
        // check.
        Frames(200);  // the tip goes
    }
    // Just within both limits: opened.
    std::string why;
    // One block less makes the chain, with the head, exactly as long as allowed.
    auto fits = program::ProjectJson::Read(FlatProgram(1, tooDeep - 1));
    ASSERT_TRUE(fits.project);
    EXPECT_TRUE(View::FitsTheEditor(*fits.project, &why)) << why;
    // Four stacks each one block shorter, plus the head, stay at least three blocks under the
    // limit.
    auto wide = program::ProjectJson::Read(FlatProgram(4, tooMany / 4 - 1));
    ASSERT_TRUE(wide.project);
    EXPECT_TRUE(View::FitsTheEditor(*wide.project, &why)) << why;
}

TEST_F(ScratchProgrammingViewTest, ABlockOfAKindThisAppDoesNotKnowIsLeftOutAndTheChildIsTold) {
    // The unknown block hangs under the head and a known one stands free, so both what is left out
    // and what is kept can be checked.
    ASSERT_TRUE(view->OpenProjectText(
        R"({"serializableInstructionItemList":[{"instructionItemType":1,"x":240,"y":-120,)"
        R"("subsequentInstructionString":"{\"instructionItemType\":9999,\"x\":0,\"y\":0}"},)"
        R"({"instructionItemType":1001,"x":700,"y":-300}]})"));
    Frames(1);
    EXPECT_EQ(view->unknownKinds(), std::vector<int32_t>{9999});
    ASSERT_EQ(Top().size(), 2u);
    // The head's link stays empty: the unknown block is dropped without anything put in its place.
    EXPECT_EQ(view->headBlock()->subsequentInstructionItem(), nullptr);
    EXPECT_EQ(TipText(), L(editor::workspace::ScratchProgrammingView::OPEN_TIPS_UNKNOWN_BLOCKS));
}

TEST_F(ScratchProgrammingViewTest, DraggingTheEmptyWorkspaceScrollsBothWaysOverAProgramLargerThanTheScreen) {
    // A block far right and below, out of sight.
    ASSERT_TRUE(view->OpenProjectText(
        R"({"serializableInstructionItemList":[{"instructionItemType":1,"x":240,"y":-120},)"
        R"({"instructionItemType":1001,"x":2200,"y":-1500,"serializableInstructionItemData":{"keys":["MoveDirectionIndex","MoveSpeed"],"values":["0","20"]}}]})"));
    Frames(2);
    InstructionItemBase* far = Top()[1];
    // The block starts beyond the right edge and below the bottom; screen y grows upwards, so
    // below means negative.
    EXPECT_GT(On(far, 0, 0).x, 1280);
    EXPECT_LT(On(far, 0, 0).y, 0);
    // A window well inside the screen, so that the block is clear of the edges when the final tap
    // reaches for it.
    auto inView = [&] {
        const Vector2 p = On(far, 0, 0);
        return p.x > 200 && p.x < 1000 && p.y > 200 && p.y < 700;
    };
    int drags = 0;
    // Stops as soon as the block is in view, and after eight drags at the latest, so a workspace
    // that does not scroll fails the test instead of hanging it.
    for (; drags < 8 && !inView(); ++drags) {
        // Each drag runs 300 to the left and 200 up, which moves the content both ways at once.
        DragTo({1000, 250}, {700, 450}, 10);  // up and to the left
        Frames(60);                           // the content settles
    }
    EXPECT_TRUE(inView()) << On(far, 0, 0).x << ", " << On(far, 0, 0).y << " after " << drags;
    EXPECT_GE(drags, 3);  // it took a few: the program is larger than the screen both ways
    EXPECT_EQ(far->rectTransform()->anchoredPosition().x, 2200);  // the block itself did not move
    // The block is reachable: a tap on it runs it.
    Tap(On(far));
    EXPECT_TRUE(Running(far));
}

TEST_F(ScratchProgrammingViewTest, ANumberFieldOpensTheSharedKeypadAndTheTypedValueIsKept) {
    LoadProgram();
    // The pad is hidden at this point and has to be found all the same.
    auto* pad = view->gameObject()->GetComponentInChildren<editor::numpad::Numpad>(true);
    ASSERT_NE(pad, nullptr);
    EXPECT_FALSE(pad->IsShown());
    auto* speed = free->gameObject()->Find("instruction/Speed");
    ASSERT_NE(speed, nullptr);
    Tap(speed);
    ASSERT_TRUE(pad->IsShown());
    // The field holds 40, so it is cleared first; the result then consists only of the digits
    // typed.
    Tap(pad->clearButton->gameObject());
    // The buttons are indexed by their digit, so 2 and then 5 make 25.
    Tap(pad->numButtons[2]->gameObject());
    Tap(pad->numButtons[5]->gameObject());
    Tap(pad->doneButton->gameObject());
    EXPECT_FALSE(pad->IsShown());
    // Read from the block's instruction, not from the field's label: the typed value has to reach
    // what a run would use.
    EXPECT_EQ(SpeedOf(free), 25);
}

}  // namespace

