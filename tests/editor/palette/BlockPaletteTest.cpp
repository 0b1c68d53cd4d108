// The palette: five scrollable panels of templates, offering only the blocks of the connected
// robot's family; a template dragged out becomes a placed block with its controls on.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "editor/blocks/InstructionItemBase.h"
#include "editor/drag/InstructionItemDrag.h"
#include "editor/kinds/MoveItem.h"
#include "editor/palette/BlockPalette.h"
#include "editor/palette/InstructionCategoryPanel.h"
#include "editor/palette/InstructionTypeItemStorage.h"
#include "editor/support/EditorTest.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Dropdown.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/ScrollRect.h"

namespace {

using editor::blocks::InstructionItemBase;
using editor::palette::BlockPalette;

// Puts a BlockPalette on the editor's palette object and checks which templates it offers, how its
// panels open and scroll, and what dragging a template out leaves behind. Shown collects the type
// codes of one panel's visible templates and AllShown merges the panels, so the filter tests
// compare plain sets of codes. The drag tests send pointer input and then look at the panel's
// content position or at the blocks on the workspace root.
class BlockPaletteTest : public bbtest::EditorTest {
protected:
    BlockPaletteTest() {
        width = 1280;
        height = 800;
    }
    void SetUp() override {
        EditorTest::SetUp();
        palette->SetSizeDelta({560, 0});
        blocks = palette->gameObject()->AddComponent<BlockPalette>();
        Frames(1);
    }
    // A set drops repeated codes, so a block shown twice in a panel counts once and the totals
    // below come out too low.
    std::set<int32_t> Shown(size_t panel) const {
        std::set<int32_t> codes;
        for (auto* t : blocks->panel(panel)->ShownTemplates()) codes.insert(t->instructionItemType);
        return codes;
    }
    std::set<int32_t> AllShown() const {
        std::set<int32_t> codes;
        for (size_t i = 0; i < BlockPalette::PANEL_COUNT; ++i) {
            auto s = Shown(i);
            codes.insert(s.begin(), s.end());
        }
        return codes;
    }
    BlockPalette* blocks = nullptr;
};

TEST_F(BlockPaletteTest, FivePanelsHoldEveryBlockButTheHeadWhileNoRobotIsConnected) {
    // Pairs of panel index and code base. Codes lie strictly between the base and the next
    // thousand, so panel 2 accepts 3001 to 3999.
    const std::pair<size_t, int32_t> ranges[] = {{0, 1000}, {1, 2000}, {2, 3000}, {3, 4000}, {4, 5000}};
    size_t total = 0;
    for (auto [panel, base] : ranges) {
        ASSERT_NE(blocks->panel(panel), nullptr);
        for (int32_t code : Shown(panel)) {
            EXPECT_GT(code, base);
            EXPECT_LT(code, base + 1000);
        }
        total += Shown(panel).size();
        for (auto* t : blocks->panel(panel)->ShownTemplates())
            EXPECT_EQ(t->GetComponent<editor::drag::InstructionItemDrag>()->instructionItemType,
                      editor::blocks::InstructionItemInitType::Template);
    }
    EXPECT_EQ(total, 49u);
    // The sum over the panels and the size of the merged set agree only if no code sits in two
    // panels.
    EXPECT_EQ(AllShown().size(), 49u);
    EXPECT_EQ(blocks->openPanel(), 0);
    blocks->OpenPanel(3);
    EXPECT_EQ(blocks->openPanel(), 3);
    EXPECT_FALSE(blocks->panel(0)->gameObject()->activeSelf());
}

TEST_F(BlockPaletteTest, AConnectedRobotIsOfferedOnlyTheBlocksOfItsFamily) {
    struct Case {
        int robotType;
        std::set<int32_t> hidden;
    };
    const Case cases[] = {
        {0, {3002, 3004, 3010, 3011, 3016}},        // Q0: the Q0 and Q012 blocks stay
        {1, {3002, 3004, 3010, 3015, 3016}},        // Q1: Q012 and Q12 blocks stay
        {4, {2001, 3001, 3003, 3011, 3015}},        // Q4: the Q3456 blocks stay
        {8, {2001, 3001, 3002, 3003, 3004, 3010, 3011, 3015, 3016}},  // a family no variant names
    };
    // The cases run on one palette without a reset, so each call must also bring back what the
    // last one hid: 3011 is hidden for type 0 and shown again for type 1.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.robotType);
        blocks->ShowBlocksFor(c.robotType);
        const auto shown = AllShown();
        // Type 0 hides five blocks and leaves 44; type 8 hides nine and leaves 40.
        EXPECT_EQ(shown.size(), 49u - c.hidden.size());
        for (int32_t code : c.hidden) EXPECT_EQ(shown.count(code), 0u) << code;
    }
    blocks->ShowBlocksFor(std::nullopt);
    EXPECT_EQ(AllShown().size(), 49u);
}

TEST_F(BlockPaletteTest, ALongPanelScrollsWhenItsBackgroundIsDragged) {
    blocks->OpenPanel(2);  // the sensors: eighteen blocks
    Frames(1);
    auto* panel = blocks->panel(2);
    auto* scroll = panel->GetComponent<engine::ScrollRect>();
    ASSERT_NE(scroll, nullptr);
    const float before = panel->content->anchoredPosition().y;
    engine::Vector3 c[4];
    palette->GetWorldCorners(c);
    // Corner 0 is the bottom left. The press has to land on the background, because dragging from
    // a template would pull out a block instead.
    const engine::Vector2 from{c[0].x + 8, c[0].y + 100};  // the column's margin, below the blocks in view
    Press(from);
    // The pointer moves 400 px up in ten steps and the content follows it; the check asks for more
    // than 200.
    MoveTo({from.x, from.y + 400}, 10);
    Release();
    Frames(2);
    EXPECT_GT(panel->content->anchoredPosition().y, before + 200);
}

TEST_F(BlockPaletteTest, ATemplateDraggedOutIsPlacedWithItsControlsOn) {
    auto shown = blocks->panel(0)->ShownTemplates();
    ASSERT_FALSE(shown.empty());
    auto* tmpl = dynamic_cast<editor::kinds::MoveItem*>(shown.front());
    ASSERT_NE(tmpl, nullptr);
    // A template's controls are off; the copy checked below must have them on.
    EXPECT_FALSE(tmpl->speedButton->IsInteractable());
    DragTo(ScreenOf(tmpl, 20, 24), {300, 500});
    Frames(1);
    editor::kinds::MoveItem* placed = nullptr;
    // The root may hold other kinds of block, so the loop picks out the move block.
    for (auto* b : BlocksOnRoot())
        if (auto* m = dynamic_cast<editor::kinds::MoveItem*>(b)) placed = m;
    ASSERT_NE(placed, nullptr);
    EXPECT_TRUE(placed->speedButton->IsInteractable());
    EXPECT_TRUE(placed->moveTypeDropDown->IsInteractable());
    // Compares pointers: the very same template object must still be first in its panel.
    EXPECT_EQ(blocks->panel(0)->ShownTemplates().front(), tmpl);  // the template stays
}

}  // namespace
