// Large programs on the real editor screen open in part: the end of a long sequence far below the
// view is kept as saved items and made as it nears the view. What a save writes, where each block
// sits, what a run gets and where a drop puts blocks must not depend on what has been made so far.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>

#include "editor/blocks/DeferredBlocks.h"
#include "editor/blocks/InstructionRunningStateIndicator.h"
#include "editor/blocks/MainProgramInstructionItem.h"
#include "editor/drag/AdsorbCollider.h"
#include "editor/workspace/WorkspaceTest.h"
#include "editor/workspace/WorkspaceViewport.h"
#include "editor/workspace/WorkspaceViewportControls.h"
#include "platform/engine/ui/Button.h"
#include "program/ProjectFormat.h"

namespace {

using editor::blocks::DeferredBlocks;
using editor::blocks::InstructionItemBase;
using engine::Vector2;
using Link = program::Instruction::Link;
using Item = program::SerializableInstructionItemPtr;

constexpr int32_t HEAD = 1, MOVE = 1001, TURN = 1002, REPEAT = 4006;

Item Block(int32_t code, std::vector<std::pair<std::string, std::string>> data = {}) {
    auto item = std::make_shared<program::SerializableInstructionItem>();
    item->instructionItemType = code;
    for (auto& [k, v] : data) item->AddData(k, v);
    return item;
}

Item Move(int i) { return Block(MOVE, {{"MoveDirectionIndex", std::to_string(i % 2)}, {"MoveSpeed", std::to_string(10 + i % 50)}}); }

// A sequence of `n` blocks: moves, turns, and every twentieth a repeat with three moves in it.
Item Sequence(int n, int seed) {
    Item first, last;
    for (int i = 0; i < n;) {
        Item b;
        if ((i + seed) % 20 == 19 && n - i >= 4) {
            b = Block(REPEAT, {{"RepeatTimes", std::to_string(2 + i % 7)}});
            b->Slot(Link::Loop) = Move(i);
            b->Slot(Link::Loop)->Slot(Link::Subsequent) = Move(i + 1);
            b->Slot(Link::Loop)->Slot(Link::Subsequent)->Slot(Link::Subsequent) = Move(i + 2);
            i += 4;
        } else {
            b = (i + seed) % 3 ? Move(i + seed) : Block(TURN, {{"RotateDirectionIndex", "1"}, {"RotateSpeed", std::to_string(15 * (1 + i % 4))}});
            ++i;
        }
        if (last) last->Slot(Link::Subsequent) = b;
        else first = b;
        last = b;
    }
    return first;
}

// The head block with `head` blocks under it, a free stack of `free` blocks to its right, its top
// `freeTop` units below the top, and a lone move block right of that, as high.
program::SerializableInstructionItemList Program(int head, int free, float freeTop = 40) {
    program::SerializableInstructionItemList list;
    auto top = Block(HEAD);
    top->x = 300;
    top->y = -40;
    top->Slot(Link::Subsequent) = Sequence(head, 0);
    list.Add(top);
    auto other = Sequence(free, 7);
    other->x = 820;
    other->y = -freeTop;
    list.Add(other);
    auto lone = Move(3);
    lone->x = 1100;
    lone->y = -freeTop;
    list.Add(lone);
    return list;
}

size_t Blocks(const program::SerializableInstructionItemList& p) {
    size_t n = 0;
    for (const auto& item : p.serializableInstructionItemList) n += item->CountBlocks();
    return n;
}

// "" when the texts are the same, else both around where they first differ.
std::string Difference(const std::string& a, const std::string& b) {
    if (a == b) return "";
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    const size_t from = i < 80 ? 0 : i - 80;
    return "at " + std::to_string(i) + ":\n  " + a.substr(from, 200) + "\n  " + b.substr(from, 200);
}

// The kinds along a sequence, from its first block.
std::vector<int32_t> Kinds(const program::SerializableInstructionItem* at) {
    std::vector<int32_t> out;
    for (; at; at = at->Slot(Link::Subsequent).get()) out.push_back(at->instructionItemType);
    return out;
}

class DeferredBlocksTest : public bbtest::WorkspaceTest {
protected:
    void SetUp() override {
        WorkspaceTest::SetUp();
        OpenEditor();
    }
    editor::workspace::WorkspaceViewport& Viewport() { return *view->workspaceViewport; }
    engine::Rect Area() const { return view->instructionsViewport->GetComponent<engine::RectTransform>()->worldRect(); }
    // Frames until no kept block is near the view (bounded).
    void Settle() {
        for (int i = 0; i < 400 && view->HasDeferredBlocksNearView(); ++i) Frames(1);
        EXPECT_FALSE(view->HasDeferredBlocksNearView());
        Frames(2);
    }
    // Kind and place of every block that shows in the workspace.
    std::vector<std::tuple<int32_t, int, int, int, int>> Shown() {
        std::vector<std::tuple<int32_t, int, int, int, int>> out;
        const engine::Rect area = Area();
        for (auto* b : AllBlocks()) {
            const engine::Rect r = b->rectTransform()->worldRect();
            if (r.x + r.width < area.x || r.x > area.x + area.width || r.y + r.height < area.y || r.y > area.y + area.height) continue;
            out.emplace_back(b->instructionItemType, std::lround(r.x), std::lround(r.y), std::lround(r.width), std::lround(r.height));
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    // The last block made along a sequence.
    static InstructionItemBase* LastMadeUnder(InstructionItemBase* at) {
        while (at && at->subsequentInstructionItem()) at = at->subsequentInstructionItem();
        return at;
    }
    InstructionItemBase* LastMadeUnderHead() { return LastMadeUnder(view->headBlock()); }
    std::shared_ptr<program::SerializableInstructionItemList> Saved() {
        auto read = program::ProjectJson::Read(view->GetCurrentProjectJsonString());
        EXPECT_TRUE(read.project) << read.error;
        return read.project;
    }
};

TEST_F(DeferredBlocksTest, ALargeProgramOpensInPartAndSavesAsTheWholeOfIt) {
    struct Case {
        int head, free;
        bool inPart;
    };
    for (const Case& c : {Case{600, 397, false}, Case{900, 500, true}}) {
        const auto program = Program(c.head, c.free);
        const size_t total = Blocks(program);
        ASSERT_TRUE(view->OpenProjectText(program::ProjectJson::Write(program)));
        Frames(3);
        const size_t made = AllBlocks().size();
        EXPECT_EQ(made + view->deferredBlockCount(), total) << total;
        if (!c.inPart) {
            EXPECT_EQ(view->deferredBlockCount(), 0u) << "fewer than " << editor::workspace::ScratchProgrammingView::DEFER_FROM_BLOCKS << " blocks open whole";
            continue;
        }
        EXPECT_LT(made, total / 4) << "only what is near the view is made";
        const std::string partly = view->GetCurrentProjectJsonString();
        view->MakeAllDeferredBlocks();
        Frames(2);
        EXPECT_EQ(view->deferredBlockCount(), 0u);
        EXPECT_EQ(AllBlocks().size(), total);
        EXPECT_EQ(Difference(view->GetCurrentProjectJsonString(), partly), "") << "a save writes the same whatever has been made";
        EXPECT_EQ(Difference(view->GetCurrentProjectJsonString(), program::ProjectJson::Write(program)), "");
    }
}

TEST_F(DeferredBlocksTest, BlocksMadeAsTheViewScrollsDownSitWhereTheyWouldIfMadeAtOnce) {
    const auto program = Program(900, 500);
    ASSERT_TRUE(view->OpenProjectText(program::ProjectJson::Write(program)));
    Frames(3);
    const size_t atOpen = AllBlocks().size();
    const float deepest0 = LastMadeUnderHead()->rectTransform()->worldRect().y;
    // Scroll down by hand, a screenful at a time, over the workspace.
    const engine::Rect area = Area();
    const Vector2 from{area.x + area.width * 0.6f, area.y + 80};
    for (int i = 0; i < 6; ++i) {
        DragTo(from, from + Vector2{0, 500}, 6);
        Frames(1);
    }
    Settle();
    EXPECT_GT(AllBlocks().size(), atOpen) << "blocks that came near the view were made";
    EXPECT_GT(view->deferredBlockCount(), 0u) << "the rest is still kept";
    EXPECT_LT(LastMadeUnderHead()->rectTransform()->worldRect().y, area.y) << "made beyond the bottom of the view";
    EXPECT_NE(LastMadeUnderHead()->rectTransform()->worldRect().y, deepest0);
    const auto partly = Shown();
    ASSERT_GT(partly.size(), 10u);
    view->MakeAllDeferredBlocks();
    Frames(3);
    EXPECT_EQ(Shown(), partly);
}

TEST_F(DeferredBlocksTest, RunAndDownloadGetTheWholeProgram) {
    const auto program = Program(900, 500);
    ASSERT_TRUE(view->OpenProjectText(program::ProjectJson::Write(program)));
    Frames(3);
    ASSERT_GT(view->deferredBlockCount(), 0u);
    program::InstructionPtr main = view->AssembleMainProgram();
    ASSERT_TRUE(main);
    EXPECT_EQ(view->deferredBlockCount(), 0u);
    size_t chain = 0;
    for (auto at = main; at; at = at->LinkAt(Link::Subsequent)) ++chain;
    EXPECT_EQ(chain, Kinds(program.serializableInstructionItemList[0].get()).size()) << "every block under the head runs";
    ASSERT_TRUE(view->AssembleMainProgram()) << "again in the same frame (a download after a run)";
    Frames(2);
    EXPECT_EQ(AllBlocks().size(), Blocks(program)) << "no block made twice";
}

// A run makes every block; once it has stopped and the screen is quiet, what lies far below the
// view is kept again, and the program stays the same block for block.
TEST_F(DeferredBlocksTest, AfterARunTheBlocksFarBelowTheViewAreKeptAgain) {
    using View = editor::workspace::ScratchProgrammingView;
    const auto program = Program(900, 500);
    const size_t total = Blocks(program);
    ASSERT_TRUE(view->OpenProjectText(program::ProjectJson::Write(program)));
    Frames(3);
    const std::string opened = view->GetCurrentProjectJsonString();
    InstructionItemBase* first = view->headBlock()->subsequentInstructionItem();
    Tap(Element("TopBar/Buttons/ExecuteBtn"));
    ASSERT_TRUE(first->runningStateIndicator()->isRunning()) << "the run lights its first block";
    EXPECT_EQ(view->deferredBlockCount(), 0u);
    Frames(View::KEEP_AGAIN_QUIET_FRAMES * 2);
    EXPECT_EQ(view->deferredBlockCount(), 0u) << "nothing is kept again while the run goes on";
    Tap(Element("TopBar/Buttons/StopBtn"));
    ASSERT_FALSE(first->runningStateIndicator()->isRunning());
    // Nor while a tap runs another stack.
    InstructionItemBase* other = Top()[1];
    Tap(On(other));
    ASSERT_TRUE(other->runningStateIndicator()->isRunning());
    Frames(View::KEEP_AGAIN_QUIET_FRAMES * 2);
    EXPECT_EQ(view->deferredBlockCount(), 0u);
    Tap(Element("TopBar/Buttons/StopBtn"));
    ASSERT_FALSE(other->runningStateIndicator()->isRunning());
    // A finger held on the workspace keeps them made too.
    const engine::Rect area = Area();
    const Vector2 spot{area.x + area.width * 0.6f, area.y + 80};
    Press(spot);
    Frames(View::KEEP_AGAIN_QUIET_FRAMES * 2);
    EXPECT_EQ(view->deferredBlockCount(), 0u);
    Release();
    Frames(View::KEEP_AGAIN_QUIET_FRAMES - 2);
    EXPECT_EQ(view->deferredBlockCount(), 0u) << "not before the screen has been quiet so long";
    // Then they are taken down a few a frame, from the bottom up, and a touch holds that.
    Frames(4);
    ASSERT_TRUE(view->keepingAgain());
    const size_t partKept = view->deferredBlockCount();
    EXPECT_GT(partKept, 0u);
    EXPECT_LE(partKept, View::KEEP_AGAIN_PER_FRAME * 4 * 3) << "at most so many a frame (a repeat holds 4)";
    Press(spot);
    Frames(3);
    EXPECT_EQ(view->deferredBlockCount(), partKept);
    EXPECT_EQ(Difference(view->GetCurrentProjectJsonString(), opened), "");
    Release();
    for (int i = 0; i < 400 && view->keepingAgain(); ++i) Frames(1);
    EXPECT_FALSE(view->keepingAgain());
    const size_t made = AllBlocks().size();
    EXPECT_LT(made, total / 3) << "far blocks are kept again";
    EXPECT_EQ(made + view->deferredBlockCount(), total);
    EXPECT_EQ(view->headBlock()->subsequentInstructionItem(), first) << "blocks in view stay as they are";
    EXPECT_LT(LastMadeUnderHead()->rectTransform()->worldRect().y, area.y - View::KEEP_AGAIN_MARGIN * area.height)
        << "made down to the keeping line";
    EXPECT_EQ(Difference(view->GetCurrentProjectJsonString(), opened), "");
    // Scrolled down, they are made again where they were.
    for (int i = 0; i < 4; ++i) {
        DragTo(spot, spot + Vector2{0, 500}, 6);
        Frames(1);
    }
    Settle();
    const auto partly = Shown();
    ASSERT_GT(partly.size(), 10u);
    view->MakeAllDeferredBlocks();
    Frames(3);
    EXPECT_EQ(Shown(), partly);
    EXPECT_EQ(AllBlocks().size(), total);
}

// A drop right above kept blocks (made a few a frame, so they can be behind after a jump of the
// view; held here): what followed stays after what was dropped.
TEST_F(DeferredBlocksTest, ADropAboveKeptBlocksPutsThemAfterWhatWasDropped) {
    struct Case {
        const char* name;
        bool dropTheFreeStack;  // else the lone block
        bool ontoLastMade;      // else onto the block before it, whose follower is made
    };
    for (const Case& c : {Case{"a block after the last made", false, true}, Case{"a stack ending in kept blocks, after the last made", true, true},
                          Case{"a stack ending in kept blocks, between made blocks", true, false}}) {
        SCOPED_TRACE(c.name);
        // The free stack starts near the bottom of the view, so little of it is made.
        const auto program = Program(900, 500, Area().height - 90);
        ASSERT_TRUE(view->OpenProjectText(program::ProjectJson::Write(program)));
        Frames(3);
        view->makePerFrame = 0;
        InstructionItemBase* last = LastMadeUnderHead();
        ASSERT_TRUE(last && DeferredBlocks::In(last->subsequentInstructionRoot->gameObject()));
        InstructionItemBase* before = view->headBlock();
        while (before->subsequentInstructionItem() != last) before = before->subsequentInstructionItem();
        InstructionItemBase* target = c.ontoLastMade ? last : before;
        // Scroll the last made block up into the view.
        const engine::Rect area = Area();
        Viewport().PanBy({0, area.y + area.height * 0.15f - last->rectTransform()->worldRect().y});
        Frames(2);
        const std::vector<int32_t> head = Kinds(Saved()->serializableInstructionItemList[0].get());
        size_t at = 0;
        for (InstructionItemBase* b = view->headBlock(); b != target; b = b->subsequentInstructionItem()) ++at;
        std::vector<int32_t> expected(head.begin(), head.begin() + static_cast<long>(at) + 1);
        InstructionItemBase* dropped = Top()[c.dropTheFreeStack ? 1 : 2];
        ASSERT_TRUE(area.Contains(On(dropped))) << "what is dropped shows";
        ASSERT_TRUE(area.Contains(Below(target, 26, 22))) << "and where";
        ASSERT_EQ(DeferredBlocks::In(LastMadeUnder(dropped)->subsequentInstructionRoot->gameObject()) != nullptr, c.dropTheFreeStack);
        const auto moved = Kinds(program.serializableInstructionItemList[c.dropTheFreeStack ? 1 : 2].get());
        // The drag starts a few pixels in; from there the block follows the finger to the target.
        const Vector2 start = On(dropped), nudge{0, -12};
        Press(start);
        MoveTo(start + nudge, 2);
        MoveTo(Below(target, 26, 22) + nudge, 30);  // its top-left just under the target's bottom-left
        Frames(2);
        ASSERT_TRUE(dropped->touchedAdsorbCollider.get()) << "held on the target's bottom";
        Release();
        expected.insert(expected.end(), moved.begin(), moved.end());
        expected.insert(expected.end(), head.begin() + static_cast<long>(at) + 1, head.end());
        Frames(2);
        const auto saved = Saved();
        EXPECT_EQ(Kinds(saved->serializableInstructionItemList[0].get()), expected);
        EXPECT_EQ(saved->serializableInstructionItemList.size(), 2u);
        const std::string text = view->GetCurrentProjectJsonString();
        view->makePerFrame = editor::workspace::ScratchProgrammingView::MAKE_PER_FRAME;
        view->MakeAllDeferredBlocks();
        Frames(2);
        EXPECT_EQ(Difference(view->GetCurrentProjectJsonString(), text), "") << "made now, the blocks are the same";
    }
}

TEST_F(DeferredBlocksTest, SeeAllShowsAProgramTooTallForTheSmallestZoomFromItsTop) {
    const auto program = Program(900, 500);
    ASSERT_TRUE(view->OpenProjectText(program::ProjectJson::Write(program)));
    Frames(3);
    Viewport().PanBy({-150, 2000});  // somewhere down the program
    Frames(2);
    Tap(view->viewportControls()->zoomFitButton->gameObject());
    Frames(1);
    EXPECT_FLOAT_EQ(Viewport().zoom(), editor::workspace::WorkspaceViewport::MIN_ZOOM);
    const engine::Rect area = Area();
    const engine::Rect head = view->headBlock()->rectTransform()->worldRect();
    EXPECT_NEAR(head.y + head.height, area.y + area.height - editor::workspace::WorkspaceViewport::FIT_MARGIN, 2.0f)
        << "the head block at the top of the workspace";
    Settle();
    EXPECT_GT(view->deferredBlockCount(), 0u);
    EXPECT_LT(LastMadeUnderHead()->rectTransform()->worldRect().y, area.y) << "the view is filled to its bottom";
}

}  // namespace
