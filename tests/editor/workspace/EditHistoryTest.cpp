// Undo and redo: steps over the project text, round trips of edits made with injected input on
// the real blocks, the buttons and the desktop shortcuts.
#include <gtest/gtest.h>

#include "editor/kinds/MoveItem.h"
#include "editor/palette/BlockSearchPanel.h"
#include "editor/support/EditorTest.h"
#include "editor/workspace/EditHistory.h"
#include "editor/workspace/EditHistoryControls.h"
#include "editor/workspace/ProjectTextHost.h"
#include "platform/engine/input/Input.h"
#include "platform/engine/prefab/Prefab.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Dropdown.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/RectTransform.h"
#include "program/ActionInstructions.h"

namespace {

using editor::workspace::EditHistory;
using engine::Vector2;

// A workspace that is only its text; restoring may try to record (as a workspace's own change
// handlers would).
struct TextHost : editor::workspace::IEditHistoryHost {
    std::string text;
    // Set only once the history exists, since the history takes the host in its constructor; while
    // it is null a restore skips the check below.
    EditHistory* history = nullptr;
    std::string CaptureProjectText() override { return text; }
    void RestoreProjectText(const std::string& t) override {
        text = t;
        // Runs inside Undo or Redo, after the text has been put back. If Record took this as an
        // edit, every undo would add a step and drop the steps that could be redone.
        if (history) EXPECT_FALSE(history->Record()) << "a restore is no edit";
    }
};

// There are 151 texts, "start" and the numbers 1 to 150, joined by 150 steps. With a hundred steps
// kept, the texts from "start" to 49 can no longer be reached.
TEST(EditHistoryStepsTest, KeepsTheNewestHundredStepsAndUndoesAndRedoesThemInOrder) {
    TextHost host;
    host.text = "start";
    EditHistory h(host);
    host.history = &h;
    for (int i = 1; i <= 150; ++i) {
        host.text = "{\"blocks\":[" + std::to_string(i) + "]}";
        ASSERT_TRUE(h.Record());
    }
    EXPECT_EQ(h.undoCount(), 100u);
    // The host stands at text 150, so the first undo gives 149 and the hundredth gives 50.
    for (int i = 149; i >= 50; --i) {
        ASSERT_TRUE(h.Undo());
        ASSERT_EQ(host.text, "{\"blocks\":[" + std::to_string(i) + "]}");
    }
    EXPECT_FALSE(h.Undo()) << "the oldest steps were let go";
    // Redo starts from text 50, so the first one gives 51 and the hundredth ends at the newest
    // text, 150.
    for (int i = 51; i <= 150; ++i) {
        ASSERT_TRUE(h.Redo());
        ASSERT_EQ(host.text, "{\"blocks\":[" + std::to_string(i) + "]}");
    }
    EXPECT_FALSE(h.Redo());
}

TEST(EditHistoryStepsTest, AnUnchangedTextIsNoStepAndANewEditDropsWhatCouldBeRedone) {
    TextHost host;
    host.text = "a";
    // The history takes the host's text as its starting point on construction: the Record below
    // finds "a" unchanged and returns false.
    EditHistory h(host);
    int changes = 0;
    h.onChanged.Add(engine::Delegate<void()>([&] { ++changes; }));
    EXPECT_FALSE(h.Record()) << "a run or a download leaves the text as it was";
    host.text = "ab";
    EXPECT_TRUE(h.Record());
    host.text = "abc";
    EXPECT_TRUE(h.Record());
    EXPECT_TRUE(h.Undo());
    EXPECT_EQ(host.text, "ab");
    EXPECT_TRUE(h.CanRedo());
    // At this point "abc" is waiting to be redone. Recording "abX" takes its place, so the line of
    // texts becomes a, ab, abX.
    host.text = "abX";
    EXPECT_TRUE(h.Record());
    EXPECT_FALSE(h.CanRedo());
    EXPECT_TRUE(h.Undo());
    EXPECT_EQ(host.text, "ab");
    EXPECT_TRUE(h.Undo());
    EXPECT_EQ(host.text, "a");
    EXPECT_FALSE(h.CanUndo());
    // Three records and three undos have succeeded by now, but only a lower bound is checked,
    // which leaves open how often one step notifies.
    EXPECT_GE(changes, 3);
    // Nothing is left to undo here, but two undone steps can still be redone, so it is the redo
    // side that shows whether Reset emptied the history.
    h.Reset();
    EXPECT_FALSE(h.CanUndo() || h.CanRedo());
}

TEST(EditHistoryStepsTest, StepsOfALargeProgramCostAboutTheEditNotTheProgram) {
    // About 5,000 blocks of text; each step changes one block's speed.
    std::string big;
    for (int i = 0; i < 5000; ++i) big += "{\"instructionItemType\":1001,\"x\":" + std::to_string(i) + ",\"MoveSpeed\":\"50\"},";
    TextHost host;
    host.text = big;
    EditHistory h(host);
    for (int step = 0; step < 100; ++step) {
        // The search starts one hundredth of the text further on at each step, so the edits are
        // spread over the whole program and each finds another block. The quotes in the pattern
        // keep it from matching the unquoted x values.
        const size_t at = host.text.find("\"50\"", host.text.size() / 100 * step);
        // Old and new value have the same length, so the text keeps its size and the start offsets
        // stay evenly spaced.
        host.text.replace(at, 4, "\"60\"");
        ASSERT_TRUE(h.Record());
    }
    EXPECT_LT(h.MemoryBytes(), big.size() * 2) << "whole snapshots would be 100 times the text";
    // Small steps are only worth having if they lose nothing: undoing all hundred must rebuild the
    // first text byte for byte.
    for (int step = 0; step < 100; ++step) ASSERT_TRUE(h.Undo());
    EXPECT_EQ(host.text, big);
}

TEST(EditHistoryStepsTest, ABudgetOfBytesLetsTheOldestLargeStepsGoButKeepsTheNewest) {
    TextHost host;
    host.text = "";
    // Allows 100 steps and 25,000 bytes. Only ten steps are recorded, so it is the byte budget
    // that lets steps go, not the step count.
    EditHistory h(host, 100, 25'000);
    for (int i = 1; i <= 10; ++i) {
        // Each text is one letter repeated, and the letter changes every time, so neighbouring
        // texts share no beginning or end and a step has to hold the whole old text.
        host.text = std::string(static_cast<size_t>(i) * 1000, static_cast<char>('a' + i));  // every byte differs
        ASSERT_TRUE(h.Record());
    }
    // Steps back hold the texts 9000, 8000, 7000 bytes long: the budget keeps three.
    EXPECT_EQ(h.undoCount(), 3u);
    // The three kept texts add up to 24,000 bytes; a fourth of 6,000 would make 30,000 and pass
    // the budget. The extra terms leave room for small costs per step and for the current text.
    EXPECT_LE(h.MemoryBytes(), 25'000u + 3 * 64 + host.text.capacity() + 200);
    while (h.Undo()) {}
    // The oldest text still reachable is the seventh: 7,000 times 'h', which is 'a' + 7.
    EXPECT_EQ(host.text, std::string(7000, 'a' + 7));
}

class EditHistoryTest : public bbtest::EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        host = std::make_unique<bbtest::ProjectTextHost>(blockRoot);
        Place("main_program_instruction_item", 120, 20);
        move = PlaceAs<editor::kinds::MoveItem>("move_item", 160, 200);
        // Built last, because the history starts from the text it finds: the two placed blocks
        // belong to that start and are not steps of their own.
        history = std::make_unique<EditHistory>(*host);
    }
    // The text after `edit`, and undo/redo bring back the text before and after.
    void ExpectRoundTrip(const std::function<void()>& edit) {
        // Ends with the edit redone, so the next round trip starts from its result. An ASSERT that
        // fails in here leaves only this helper, so the caller has to ask for fatal failures
        // itself.
        const std::string before = host->CaptureProjectText();
        edit();
        Frames(2);
        ASSERT_TRUE(history->Record());
        const std::string after = host->CaptureProjectText();
        ASSERT_NE(after, before);
        ASSERT_TRUE(history->Undo());
        Frames(2);
        EXPECT_EQ(host->CaptureProjectText(), before);
        ASSERT_TRUE(history->Redo());
        Frames(2);
        EXPECT_EQ(host->CaptureProjectText(), after);
    }
    // Gives null when no listed block has this type. A restore destroys the blocks and builds new
    // ones, so edits look their block up afresh instead of keeping a pointer from before an undo.
    editor::blocks::InstructionItemBase* Find(int32_t code) {
        for (auto* b : BlocksOnRoot())
            if (b->instructionItemType == code) return b;
        return nullptr;
    }
    std::unique_ptr<bbtest::ProjectTextHost> host;
    // Declared after the host so that it is destroyed first and does not outlive the host it reads
    // from.
    std::unique_ptr<EditHistory> history;
    // Good only until the first undo or redo, which destroys this block and builds another in its
    // place.
    editor::kinds::MoveItem* move = nullptr;
};

TEST_F(EditHistoryTest, EveryKindOfEditMadeByHandRoundTripsToTheSameProjectText) {
    struct Edit {
        const char* name;
        std::function<void()> run;
    };
    // The order matters, as each edit works on what the earlier ones left: the parameter and
    // option edits need the move block under the head, and the delete takes away the repeat block
    // dropped just before.
    const std::vector<Edit> edits = {
        {"move", [&] { DragTo(ScreenOf(Find(1001), 20, 20), ScreenOf(Find(1001), 20, 20) + Vector2{90, -40}); }},
        {"attach under the head", [&] {
             auto* head = Find(1);
             auto* m = Find(1001);
             engine::Vector3 c[4];
             head->rectTransform()->GetWorldCorners(c);
             Press(ScreenOf(m, 20, 20));
             MoveTo(pointer() + Vector2{0, 14}, 1);
             // Offset from the block's origin to the pointer, measured once the drag is under way.
             // Added to a target below, it brings the block's origin there rather than the
             // pointer.
             const Vector2 grip = pointer() - ScreenOf(m, 0, 0);
             MoveTo(Vector2{c[0].x + 4, c[0].y - 3} + grip);
             Frames(2);
             Release();
             ASSERT_EQ(head->subsequentInstructionItem(), m);
         }},
        {"parameter", [&] {
             auto* m = dynamic_cast<editor::kinds::MoveItem*>(Find(1) ? Find(1)->subsequentInstructionItem() : nullptr);
             ASSERT_NE(m, nullptr);
             engine::Vector3 c[4];
             m->speedButton->GetComponent<engine::RectTransform>()->GetWorldCorners(c);
             Press({(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2});
             Release();
             ASSERT_TRUE(keypad.onComplete);
             // The tap must have registered a callback with the keypad; the value is then handed
             // straight to it without pressing keys.
             keypad.onComplete("35");
         }},
        {"option", [&] {
             auto* m = dynamic_cast<editor::kinds::MoveItem*>(Find(1)->subsequentInstructionItem());
             m->moveTypeDropDown->SetValue(2);
         }},
        {"drop from the palette", [&] {
             auto* tmpl = Template("repeat_times_instruction_item", 4, 40);
             DragTo(ScreenOf(tmpl, 20, 20), {300, 120});
             palette->gameObject()->SetActive(true);
         }},
        {"delete", [&] { DragTo(ScreenOf(Find(4006), 20, 20), {40, 250}); }},
    };
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.name);
        ExpectRoundTrip(e.run);
        // Later edits build on this one, so going on after a fatal failure would only report
        // follow-on errors.
        if (HasFatalFailure()) return;
    }
    // All the way back: the two blocks as they were placed.
    const size_t steps = history->undoCount();
    // Each edit has been recorded, undone and redone, and must still count as exactly one step.
    EXPECT_EQ(steps, edits.size());
    while (history->Undo()) Frames(1);
    Frames(1);
    EXPECT_EQ(BlocksOnRoot().size(), 2u);
    EXPECT_EQ(Find(1)->subsequentInstructionItem(), nullptr);
}

TEST_F(EditHistoryTest, TheButtonsAndCtrlZShiftZAndYUndoAndRedo) {
    auto prefab = engine::Prefab::Load(editor::workspace::EditHistoryControls::PATH);
    ASSERT_TRUE(prefab);
    auto* controls = prefab->Instantiate(palette->parentRect()->gameObject())->GetComponent<editor::workspace::EditHistoryControls>();
    ASSERT_NE(controls, nullptr);
    controls->SetHistory(history.get());
    controls->GetComponent<engine::RectTransform>()->SetAnchoredPosition({-100, -320});  // clear of the field below
    Frames(1);
    EXPECT_FALSE(controls->undoButton->IsInteractable());
    EXPECT_FALSE(controls->redoButton->IsInteractable());

    const std::string before = host->CaptureProjectText();
    DragTo(ScreenOf(move, 20, 20), ScreenOf(move, 20, 20) + Vector2{60, -30});
    history->Record();
    const std::string after = host->CaptureProjectText();
    // Checked with no frame in between: the button has to follow the history at once.
    EXPECT_TRUE(controls->undoButton->IsInteractable());

    // The second argument is the Ctrl key and the third, used further down, is Shift.
    engine::Input::InjectKey(engine::KeyCode::Z, true);
    Frames(2);
    EXPECT_EQ(host->CaptureProjectText(), before);
    EXPECT_TRUE(controls->redoButton->IsInteractable());
    engine::Input::InjectKey(engine::KeyCode::Z, true, true);
    Frames(2);
    EXPECT_EQ(host->CaptureProjectText(), after);
    // A step is waiting to be undone here, so a bare Z that undid anything would change the text.
    engine::Input::InjectKey(engine::KeyCode::Z);  // no Ctrl: nothing
    Frames(2);
    EXPECT_EQ(host->CaptureProjectText(), after);

    engine::Vector3 c[4];
    controls->undoButton->GetComponent<engine::RectTransform>()->GetWorldCorners(c);
    Press({(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2});
    Release();
    Frames(1);
    EXPECT_EQ(host->CaptureProjectText(), before);
    engine::Input::InjectKey(engine::KeyCode::Y, true);
    Frames(2);
    EXPECT_EQ(host->CaptureProjectText(), after);

    // A text field being typed in keeps Ctrl+Z for itself.
    auto search = engine::Prefab::Load(editor::palette::BlockSearchPanel::PATH);
    ASSERT_TRUE(search);
    auto* field = search->Instantiate(palette->gameObject())->GetComponent<editor::palette::BlockSearchPanel>()->searchField;
    Frames(1);
    field->GetComponent<engine::RectTransform>()->GetWorldCorners(c);
    Press({(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2});
    Release();
    // The press above put the focus in the search field. The history still has a step to undo, so
    // a shortcut that reached it would bring back the earlier text.
    engine::Input::InjectKey(engine::KeyCode::Z, true);
    Frames(2);
    EXPECT_EQ(host->CaptureProjectText(), after);
}

}  // namespace
