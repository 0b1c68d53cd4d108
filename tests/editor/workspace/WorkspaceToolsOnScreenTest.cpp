// The workspace tools on the real editor screen, driven with injected input: undo and redo of
// each kind of edit the child makes (buttons and keys), the autosave following the edits, the
// zoom (Ctrl+wheel, buttons) and pan of the workspace, the view kept per project, the block
// search of the palette, and the layout at 1280 x 800 and 1024 x 768 in English and Chinese.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>

#include "editor/numpad/Numpad.h"
#include "editor/palette/BlockSearchPanel.h"
#include "editor/workspace/EditHistory.h"
#include "editor/workspace/EditHistoryControls.h"
#include "editor/workspace/RecoveryAutosave.h"
#include "editor/workspace/WorkspaceTest.h"
#include "editor/workspace/WorkspaceViewport.h"
#include "editor/workspace/WorkspaceViewportControls.h"
#include "platform/engine/input/Input.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/Text.h"
#include "program/ScratchProgrammingProxy.h"
#include "ui/LocalizationController.h"

namespace {

using editor::blocks::InstructionItemBase;
using editor::workspace::RecoveryAutosave;
using engine::Vector2;

constexpr int32_t HEAD = 1;
constexpr int32_t MOVE = 1001;
constexpr int32_t IF = 4001;

// A head block with a move block under it and a free move block.
const char* kProgram = R"({"serializableInstructionItemList":[
  {"instructionItemType":1,"x":300,"y":-150,
   "subsequentInstructionString":"{\"instructionItemType\":1001,\"x\":0,\"y\":0,\"serializableInstructionItemData\":{\"keys\":[\"MoveDirectionIndex\",\"MoveSpeed\"],\"values\":[\"0\",\"30\"]}}"},
  {"instructionItemType":1001,"x":760,"y":-420,
   "serializableInstructionItemData":{"keys":["MoveDirectionIndex","MoveSpeed"],"values":["1","40"]}}]})";

class WorkspaceToolsOnScreenTest : public bbtest::WorkspaceTest {
protected:
    void SetUp() override {
        WorkspaceTest::SetUp();
        OpenEditor();
    }
    std::string Text() { return view->GetCurrentProjectJsonString(); }
    editor::workspace::EditHistory& History() { return *view->history(); }
    editor::workspace::WorkspaceViewport& Viewport() { return *view->workspaceViewport; }
    InstructionItemBase* Find(int32_t code, size_t nth = 0) {
        for (auto* b : AllBlocks())
            if (b->instructionItemType == code && nth-- == 0) return b;
        return nullptr;
    }
    void Key(engine::KeyCode k, bool ctrl = true, bool shift = false) {
        engine::Input::InjectKey(k, ctrl, shift);
        Frames(3);
    }
};

TEST_F(WorkspaceToolsOnScreenTest, EachEditByHandIsOneStepThatUndoAndRedoTakeBackToTheSameProjectText) {
    auto* undo = view->historyControls()->undoButton;
    auto* redo = view->historyControls()->redoButton;
    EXPECT_FALSE(undo->IsInteractable()) << "a fresh screen has nothing to undo";
    EXPECT_FALSE(redo->IsInteractable());

    struct Edit {
        const char* name;
        std::function<void()> run;
    };
    const std::vector<Edit> edits = {
        {"open a project", [&] { ASSERT_TRUE(view->OpenProjectText(kProgram)); }},
        {"drop from the palette", [&] { ASSERT_NE(DragFromPalette("Logic", IF, {700, 250}), nullptr); }},
        {"move", [&] { DragTo(On(Find(MOVE, 1)), On(Find(MOVE, 1)) + Vector2{80, 60}); }},
        {"attach under the head's chain", [&] { DragTo(On(Find(MOVE, 1)), Below(Find(MOVE, 0), 26, 4)); }},
        {"parameter on the keypad", [&] {
             auto* pad = view->gameObject()->GetComponentInChildren<editor::numpad::Numpad>(true);
             Tap(Find(MOVE, 0)->gameObject()->Find("instruction/Speed"));
             ASSERT_TRUE(pad->IsShown());
             Tap(pad->clearButton->gameObject());
             Tap(pad->numButtons[7]->gameObject());
             Tap(pad->doneButton->gameObject());
         }},
        {"tidy up", [&] { Tap(view->viewportControls()->tidyUpButton->gameObject()); }},
        {"delete in the bin", [&] {
             // The free move block: tidy up put it second, on screen (the if block went past the edge).
             InstructionItemBase* loose = nullptr;
             for (auto* b : Top())
                 if (b->instructionItemType == MOVE) loose = b;
             ASSERT_NE(loose, nullptr);
             DragTo(On(loose), Centre(Element("DeleteArea/Bin")));
         }},
    };
    std::vector<std::string> texts = {Text()};
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.name);
        const size_t steps = History().undoCount();
        e.run();
        if (HasFatalFailure()) return;
        Frames(3);
        EXPECT_EQ(History().undoCount(), steps + 1) << "one edit, one step";
        ASSERT_NE(Text(), texts.back());
        texts.push_back(Text());
    }
    EXPECT_TRUE(undo->IsInteractable());

    // A run and a tap on a block are no edits.
    Tap(Element("TopBar/Buttons/ExecuteBtn"));
    Tap(On(Find(HEAD)));
    Frames(3);
    EXPECT_EQ(History().undoCount(), edits.size());

    // All the way back with the button, forward with the keys, back and forth once more.
    for (size_t i = texts.size() - 1; i-- > 0;) {
        Tap(undo->gameObject());
        Frames(2);
        ASSERT_EQ(Text(), texts[i]) << "undo to before " << edits[i].name;
    }
    EXPECT_FALSE(undo->IsInteractable());
    EXPECT_TRUE(redo->IsInteractable());
    for (size_t i = 1; i < texts.size(); ++i) {
        Key(engine::KeyCode::Z, true, true);
        ASSERT_EQ(Text(), texts[i]) << "redo of " << edits[i - 1].name;
    }
    Key(engine::KeyCode::Z);
    EXPECT_EQ(Text(), texts[texts.size() - 2]);
    Key(engine::KeyCode::Y);
    EXPECT_EQ(Text(), texts.back());
    Key(engine::KeyCode::Z, false);  // no Ctrl: nothing
    EXPECT_EQ(Text(), texts.back());
}

TEST_F(WorkspaceToolsOnScreenTest, AnUndoWhileTheKeypadIsOpenClosesItWithTheBlocksItBelongedTo) {
    ASSERT_TRUE(view->OpenProjectText(kProgram));
    Frames(3);
    const std::string opened = Text();
    DragTo(On(Find(MOVE, 1)), On(Find(MOVE, 1)) + Vector2{60, 60});
    Frames(3);
    auto* pad = view->gameObject()->GetComponentInChildren<editor::numpad::Numpad>(true);
    Tap(Find(MOVE, 1)->gameObject()->Find("instruction/Speed"));
    ASSERT_TRUE(pad->IsShown());
    // (Ctrl+Z goes to the open keypad itself; the history can still be stepped from elsewhere.)
    ASSERT_TRUE(History().Undo());
    Frames(2);
    EXPECT_EQ(Text(), opened);
    EXPECT_FALSE(pad->IsShown());
}

TEST_F(WorkspaceToolsOnScreenTest, TheAutosaveFollowsEditsAndUndoButNeverWritesANamedProject) {
    RecoveryAutosave::RemoveRecovery();
    ASSERT_TRUE(view->OpenProjectText(kProgram));
    Frames(3);
    ASSERT_EQ(RecoveryAutosave::ReadRecovery().value_or(""), Text());
    const std::string opened = Text();
    DragTo(On(Find(MOVE, 1)), On(Find(MOVE, 1)) + Vector2{-120, 40});
    Frames(60);  // past the once-a-second limit
    EXPECT_EQ(RecoveryAutosave::ReadRecovery().value_or(""), Text());
    Key(engine::KeyCode::Z);
    Frames(60);
    EXPECT_EQ(RecoveryAutosave::ReadRecovery().value_or(""), opened) << "an undo is an edit for the autosave";
    EXPECT_FALSE(program::ScratchProgrammingProxy::IsProjectNameExist("Program"));
}

TEST_F(WorkspaceToolsOnScreenTest, AnAutosaveThatCannotBeWrittenIsShownOnceInWords) {
    // The state directory lies under a plain file: nothing can be written there.
    const std::string data = std::getenv("BOTBLOCKS_DATA_DIR");
    const std::string blocked = data + "/plain_file";
    std::ofstream(blocked) << "x";
    setenv("BOTBLOCKS_DATA_DIR", (blocked + "/state").c_str(), 1);
    DragTo(On(Find(HEAD)), On(Find(HEAD)) + Vector2{60, -40});
    Frames(3);
    EXPECT_EQ(TipText(), ui::LocalizationController::Get(view->AUTOSAVE_TIPS_FAIL));
    Frames(300);  // the tip goes by itself
    ASSERT_EQ(TipText(), "");
    DragTo(On(Find(HEAD)), On(Find(HEAD)) + Vector2{40, 0});
    Frames(60);
    EXPECT_EQ(TipText(), "") << "not once a second while it keeps failing";
    setenv("BOTBLOCKS_DATA_DIR", data.c_str(), 1);
    EXPECT_FALSE(RecoveryAutosave::HasRecovery());
}

TEST_F(WorkspaceToolsOnScreenTest, CtrlWheelZoomsAroundThePointerAndAPlainDragOnTheEmptyAreaPans) {
    ASSERT_TRUE(view->OpenProjectText(kProgram));
    Frames(3);
    InstructionItemBase* free = Find(MOVE, 1);
    // Two fingers on the empty area: the points under them stay under them as they spread.
    const Vector2 f0{950, 420}, f1{1100, 560};
    const Vector2 under0 = Viewport().ContentPointAt(f0), under1 = Viewport().ContentPointAt(f1);
    engine::Input::InjectPointerDown(f0, 0);
    engine::Input::InjectPointerDown(f1, 1);
    Frames(1);
    for (int i = 1; i <= 10; ++i) {
        engine::Input::InjectPointerMove(f0 - Vector2{6.0f * i, 6.0f * i}, 0);
        engine::Input::InjectPointerMove(f1 + Vector2{6.0f * i, 6.0f * i}, 1);
        Frames(1);
    }
    const Vector2 g0 = f0 - Vector2{60, 60}, g1 = f1 + Vector2{60, 60};
    EXPECT_GT(Viewport().zoom(), 1.4f);
    EXPECT_NEAR(Viewport().ContentPointAt(g0).x, under0.x, 4);
    EXPECT_NEAR(Viewport().ContentPointAt(g0).y, under0.y, 4);
    EXPECT_NEAR(Viewport().ContentPointAt(g1).x, under1.x, 4);
    EXPECT_NEAR(Viewport().ContentPointAt(g1).y, under1.y, 4);
    engine::Input::InjectPointerUp(g0, 0);
    engine::Input::InjectPointerUp(g1, 1);
    Frames(3);
    EXPECT_EQ(History().undoCount(), 1u) << "a pinch is no edit";
    Viewport().SetZoom(1.0f, {700, 400});

    const Vector2 at = On(free, 30, 20);
    engine::Input::InjectScroll(at, {0, 3}, true);
    Frames(2);
    EXPECT_NEAR(Viewport().zoom(), 1.331f, 1e-3f);  // 1.1 per notch
    EXPECT_NEAR(On(free, 0, 0).x + 30 * 1.331f, at.x, 1.0f) << "the point under the pointer stays";
    EXPECT_NEAR(On(free, 0, 0).y - 20 * 1.331f, at.y, 1.0f);
    engine::Input::InjectScroll(at, {0, -60}, true);
    Frames(2);
    EXPECT_FLOAT_EQ(Viewport().zoom(), editor::workspace::WorkspaceViewport::MIN_ZOOM);
    EXPECT_EQ(History().undoCount(), 1u) << "zoom is no edit (only the opening is a step)";

    // A drag on the empty workspace moves every block with it; the blocks' own places stay.
    const Vector2 before = On(free, 0, 0);
    const Vector2 saved = free->rectTransform()->anchoredPosition();
    DragTo({1100, 200}, {1000, 300}, 6);
    EXPECT_NEAR(On(free, 0, 0).x, before.x - 100, 1.0f);
    EXPECT_NEAR(On(free, 0, 0).y, before.y + 100, 1.0f);
    EXPECT_EQ(free->rectTransform()->anchoredPosition().x, saved.x);

    // Scrolled to the right, a block let go just right of the bin's column stays where it is.
    Viewport().SetZoom(1.0f, {700, 400});
    DragTo({700, 600}, {1100, 600}, 8);
    const float column = Element("DeleteArea")->GetComponent<engine::RectTransform>()->worldRect().xMax();
    DragTo(On(free), {column + 60, 500}, 100);
    EXPECT_NEAR(On(free, 0, 0).x, column + 60 - 24, 14) << "no jump to the right";
    // Let go with its left edge in the column (the finger outside it): it moves clear of it.
    DragTo(On(free, 30, 20), {column + 4, 400}, 100);
    EXPECT_NEAR(On(free, 0, 0).x, column, 1.0f);

    // "See all" brings every block into the workspace at no more than full size.
    Tap(view->viewportControls()->zoomFitButton->gameObject());
    Frames(1);
    EXPECT_LE(Viewport().zoom(), 1.0f);
    const auto area = view->instructionsViewport->GetComponent<engine::RectTransform>()->worldRect();
    for (auto* b : AllBlocks()) {
        const auto r = b->rectTransform()->worldRect();
        EXPECT_TRUE(area.Contains({r.x, r.y}) && area.Contains({r.x + r.width, r.y + r.height})) << b->instructionItemType;
    }
    const float fit = Viewport().zoom();
    Tap(view->viewportControls()->zoomInButton->gameObject());
    EXPECT_NEAR(Viewport().zoom(), fit * editor::workspace::WorkspaceViewport::BUTTON_STEP, 1e-3f);
    Tap(view->viewportControls()->zoomOutButton->gameObject());
    EXPECT_NEAR(Viewport().zoom(), fit, 1e-3f);
}

TEST_F(WorkspaceToolsOnScreenTest, ZoomAndScrollAreKeptPerProject) {
    ASSERT_TRUE(view->OpenProjectText(kProgram));
    Frames(2);
    ASSERT_TRUE(view->SaveProject("dance"));
    Viewport().SetZoom(1.6f, {700, 400});
    Viewport().PanBy({-50, 30});
    const Vector2 scrolled = view->instructionRoot->anchoredPosition();
    ASSERT_TRUE(view->SaveProject("square"));  // the same blocks under another name, seen unzoomed
    EXPECT_TRUE(view->OnOpenProjectHandler("dance"));
    Frames(2);
    EXPECT_FLOAT_EQ(Viewport().zoom(), 1.0f) << "dance was saved unzoomed";
    EXPECT_TRUE(view->OnOpenProjectHandler("square"));
    Frames(2);
    EXPECT_FLOAT_EQ(Viewport().zoom(), 1.6f);
    EXPECT_EQ(view->instructionRoot->anchoredPosition().x, scrolled.x);
    EXPECT_EQ(view->instructionRoot->anchoredPosition().y, scrolled.y);
    // A new program starts unzoomed.
    ASSERT_TRUE(view->OpenProjectText(kProgram));
    EXPECT_FLOAT_EQ(Viewport().zoom(), 1.0f);
    EXPECT_EQ(view->projectName(), "");
}

TEST_F(WorkspaceToolsOnScreenTest, AProgramSavedFarOutOfViewOpensWithItsBlocksInViewAndKeepsItsPositions) {
    // Saved with the head left of and above the block root's corner, as other apps place blocks.
    const std::string far =
        R"({"serializableInstructionItemList":[{"instructionItemType":1,"x":-312.5,"y":140.5,"ifConditionInstructionString":"","ifTrueInstructionString":"","ifFalseInstructionString":"","loopInstructionString":"","operand1InstructionString":"","operand2InstructionString":"","subsequentInstructionString":"","serializableInstructionItemData":{"keys":[],"values":[]}}]})";
    ASSERT_TRUE(view->OpenProjectText(far));
    Frames(2);
    auto* head = Find(1);
    ASSERT_NE(head, nullptr);
    const Vector2 c = Centre(head->gameObject());
    EXPECT_GT(c.x, 130) << "right of the palette column";
    EXPECT_LT(c.x, static_cast<float>(width));
    EXPECT_GT(c.y, 0);
    EXPECT_LT(c.y, static_cast<float>(height) - 80) << "below the top bar";
    EXPECT_NE(Text().find(R"("x":-312.5,"y":140.5)"), std::string::npos) << "positions stay as saved: " << Text();
    EXPECT_FLOAT_EQ(Viewport().zoom(), 1.0f);

    // A program in view opens where it is, unpanned.
    ASSERT_TRUE(view->OpenProjectText(kProgram));
    Frames(2);
    EXPECT_EQ(view->instructionRoot->anchoredPosition().x, 0);
    EXPECT_EQ(view->instructionRoot->anchoredPosition().y, 0);
}

// The search of the palette in both languages: typing finds the block, whose result drags out
// as a new block (an edit like any drop).
struct SearchCase {
    const char* language;
    const char* query;
};

class WorkspaceSearchOnScreenTest : public bbtest::WorkspaceTest, public ::testing::WithParamInterface<SearchCase> {
protected:
    WorkspaceSearchOnScreenTest() {
        width = 1024;
        height = 768;
    }
    void SetUp() override {
        language = GetParam().language;
        WorkspaceTest::SetUp();
        OpenEditor();
    }
};

TEST_P(WorkspaceSearchOnScreenTest, TypingFindsTheBlockAndItsResultDragsIntoTheWorkspace) {
    Tap(Element("Categories/SearchToggle"));
    ASSERT_TRUE(Active("SearchModulePanel"));
    auto* panel = view->searchPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->searchField->isFocused()) << "the field is ready for typing";
    engine::Input::InjectText(GetParam().query);
    Frames(3);
    const auto& codes = panel->resultCodes();
    ASSERT_NE(std::find(codes.begin(), codes.end(), MOVE), codes.end()) << GetParam().query;
    EXPECT_EQ(std::set<int32_t>(codes.begin(), codes.end()).size(), codes.size()) << "each kind once";
    InstructionItemBase* result = nullptr;
    for (auto* b : panel->resultBlocks())
        if (b->instructionItemType == MOVE) result = b;
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(Picture(std::string("workspace_search_") + (language == "English" ? "en" : "zh")), "");

    const auto before = Top();
    const auto shown = result->rectTransform()->worldRect();
    const Vector2 grip = On(result, 24, 20), drop{760, 420};
    DragTo(grip, drop, 100);  // a child's small steps
    Frames(3);
    EXPECT_FALSE(Active("SearchModulePanel")) << "the palette closes as a block is dragged out";
    ASSERT_EQ(Top().size(), before.size() + 1);
    InstructionItemBase* made = Top().back();
    EXPECT_EQ(made->instructionItemType, MOVE);
    // Full size now, held at the same point of the block as the result was grabbed.
    const auto placed = made->rectTransform()->worldRect();
    EXPECT_GE(placed.width, shown.width - 0.5f);
    // (within the drag threshold: the grip counts from where the drag began)
    const float k = placed.width / shown.width;
    EXPECT_NEAR(drop.x - placed.x, (grip.x - shown.x) * k, 16);
    EXPECT_NEAR(drop.y - placed.y, (grip.y - shown.y) * k, 16);
    EXPECT_EQ(view->history()->undoCount(), 1u);
    engine::Input::InjectKey(engine::KeyCode::Z, true);
    Frames(3);
    EXPECT_EQ(Top().size(), before.size());
}

INSTANTIATE_TEST_SUITE_P(Languages, WorkspaceSearchOnScreenTest,
                         ::testing::Values(SearchCase{"English", "move"}, SearchCase{"ChineseSimplified", "前进"}),
                         [](const ::testing::TestParamInfo<SearchCase>& i) { return std::string(i.param.language); });

// The top bar and the zoom buttons hold at both sizes in both languages: nothing overlaps,
// everything is on screen, every label fits its button.
struct LayoutCase {
    const char* language;
    int width, height;
};

class WorkspaceLayoutTest : public bbtest::WorkspaceTest, public ::testing::WithParamInterface<LayoutCase> {
protected:
    WorkspaceLayoutTest() {
        width = GetParam().width;
        height = GetParam().height;
    }
    void SetUp() override {
        language = GetParam().language;
        WorkspaceTest::SetUp();
        OpenEditor();
    }
};

TEST_P(WorkspaceLayoutTest, TheTopBarAndTheZoomButtonsHoldWithoutOverlap) {
    std::vector<engine::GameObject*> items = {Element("TopBar/HomeBtn"), Element("TopBar/Connection"),
                                              view->historyControls()->undoButton->gameObject(),
                                              view->historyControls()->redoButton->gameObject()};
    for (const auto& ch : Element("TopBar/Buttons")->children())
        if (ch->activeSelf()) items.push_back(ch.get());
    std::vector<engine::GameObject*> zoom;
    auto* vc = view->viewportControls();
    for (auto* b : {vc->zoomOutButton, vc->zoomInButton, vc->zoomFitButton, vc->tidyUpButton}) zoom.push_back(b->gameObject());
    for (auto* group : {&items, &zoom})
        for (size_t i = 0; i < group->size(); ++i) {
            const auto r = (*group)[i]->GetComponent<engine::RectTransform>()->worldRect();
            EXPECT_GE(r.x, 0) << (*group)[i]->name();
            EXPECT_LE(r.x + r.width, static_cast<float>(width) + 0.5f) << (*group)[i]->name();
            EXPECT_GE(r.y, 0) << (*group)[i]->name();
            for (size_t j = i + 1; j < group->size(); ++j) {
                const auto o = (*group)[j]->GetComponent<engine::RectTransform>()->worldRect();
                const bool apart = r.x + r.width <= o.x + 0.5f || o.x + o.width <= r.x + 0.5f || r.y + r.height <= o.y + 0.5f ||
                                   o.y + o.height <= r.y + 0.5f;
                EXPECT_TRUE(apart) << (*group)[i]->name() << " overlaps " << (*group)[j]->name();
            }
            for (auto* label : (*group)[i]->GetComponentsInChildren<engine::Text>())
                if (label->gameObject()->activeInHierarchy() && (*group)[i] != Element("TopBar/Connection"))
                    EXPECT_LE(label->preferredWidth(), label->rectTransform()->rect().width + 0.5f)
                        << (*group)[i]->name() << ": " << label->text();
        }
    // The zoom buttons stay clear of an open palette panel.
    const auto panel = Element("MoveModulePanel")->GetComponent<engine::RectTransform>()->worldRect();
    const auto first = vc->zoomOutButton->GetComponent<engine::RectTransform>()->worldRect();
    EXPECT_GE(first.x, panel.x + panel.width);
}

INSTANTIATE_TEST_SUITE_P(Sizes, WorkspaceLayoutTest,
                         ::testing::Values(LayoutCase{"English", 1280, 800}, LayoutCase{"English", 1024, 768},
                                           LayoutCase{"ChineseSimplified", 1280, 800},
                                           LayoutCase{"ChineseSimplified", 1024, 768}, LayoutCase{"English", 800, 1280},
                                           LayoutCase{"ChineseSimplified", 800, 1280}, LayoutCase{"English", 1920, 1080}),
                         [](const ::testing::TestParamInfo<LayoutCase>& i) {
                             return std::string(i.param.language) + "_" + std::to_string(i.param.width) + "x" +
                                    std::to_string(i.param.height);
                         });

}  // namespace
