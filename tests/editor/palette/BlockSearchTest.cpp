// Finding blocks by what they show: the words of the templates in the current language, pinyin
// initials for Chinese, and the results panel driven by typing, whose results drag out.
#include <gtest/gtest.h>

#include <algorithm>

#include "editor/palette/BlockSearch.h"
#include "editor/palette/BlockSearchPanel.h"
#include "editor/support/EditorTest.h"
#include "platform/engine/input/Input.h"
#include "platform/engine/prefab/Prefab.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/RectTransform.h"
#include "ui/LocalizationController.h"

namespace {

using editor::palette::BlockSearch;
using editor::palette::BlockSearchPanel;

// Adds the default layouts to one index per test, once the base fixture has its services up. The
// panel tests below go through the prefab's own panel and leave `search` alone.
class BlockSearchTest : public bbtest::EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        search.AddLayouts(BlockSearch::DefaultLayouts());
    }
    // Sets the language on each call and leaves it set, so the controller stays in the last
    // language asked for. The words are looked up through the callback while the query runs, so
    // one index can serve queries in several languages.
    std::vector<int32_t> Find(const std::string& language, const std::string& query) {
        ui::LocalizationController::instance()->SetLanguage(language);
        return search.Find(query, [](const std::string& k) { return ui::LocalizationController::Get(k); });
    }
    BlockSearch search;
};

TEST_F(BlockSearchTest, FindsKindsByTheirWordsInTheCurrentLanguage) {
    // A layout that gave no template would leave the two counts unequal, and the searches below
    // would then run on an incomplete index.
    ASSERT_EQ(search.templates().size(), BlockSearch::DefaultLayouts().size());
    struct Case {
        const char* language;
        const char* query;
        std::vector<int32_t> first;  // the leading results, in order
        bool any;                    // else: no result at all
    };
    const Case cases[] = {
        {"English", "move", {1001}, true},
        {"English", " MOVE ", {1001}, true},
        {"English", "forward", {1001}, true},  // an option of the block's list
        {"English", "rep", {4006}, true},
        {"English", "dist", {3004}, true},
        {"English", "xyzzy", {}, false},
        {"English", "   ", {}, false},
        {"ChineseSimplified", "前进", {1001}, true},
        {"ChineseSimplified", "移动", {1001}, true},
        {"ChineseSimplified", "yd", {1001}, true},  // 移动 by its initials
        {"ChineseSimplified", "qj", {1001}, true},  // 前进
        {"ChineseSimplified", "move", {}, false},
        {"ChineseTraditional", "前進", {1001}, true},
        {"ChineseTraditional", "重複", {4006}, true},
    };
    for (const Case& c : cases) {
        // The cases share one loop, so the trace is what tells which language and query a failure
        // belongs to.
        SCOPED_TRACE(std::string(c.language) + " '" + c.query + "'");
        const auto got = Find(c.language, c.query);
        if (!c.any) {
            EXPECT_TRUE(got.empty());
            continue;
        }
        // std::equal reads as many results as `first` holds, so a shorter list has to end the test
        // here. Further results after the leading ones are allowed.
        ASSERT_GE(got.size(), c.first.size());
        EXPECT_TRUE(std::equal(c.first.begin(), c.first.end(), got.begin()));
    }
    // A name that starts with the query leads; a block that only has it among its words follows.
    const auto o = Find("English", "o");
    // front() on an empty vector is undefined, so an empty result ends the test first.
    ASSERT_FALSE(o.empty());
    EXPECT_EQ(o.front(), 3002) << "\"Obstacle\" starts with it";
}

// Each Chinese character gives one letter, while digits and spaces pass through: "移动 10 次" becomes
// "yd 10 c". Latin letters come out in lower case.
TEST_F(BlockSearchTest, PinyinInitialsOfMixedText) {
    EXPECT_EQ(BlockSearch::PinyinInitials("前进"), "qj");
    EXPECT_EQ(BlockSearch::PinyinInitials("移动 10 次"), "yd 10 c");
    EXPECT_EQ(BlockSearch::PinyinInitials("Move"), "move");
}

TEST_F(BlockSearchTest, TypingInThePanelShowsTemplatesThatDragOutAsNewBlocks) {
    auto prefab = engine::Prefab::Load(BlockSearchPanel::PATH);
    ASSERT_TRUE(prefab);
    auto* panel = prefab->Instantiate(palette->gameObject())->GetComponent<BlockSearchPanel>();
    ASSERT_NE(panel, nullptr);
    panel->GetComponent<engine::RectTransform>()->SetSizeDelta({160, 0});
    // The field's corners are read next, so the new width needs a frame to take effect.
    Frames(1);
    engine::Vector3 c[4];
    panel->searchField->GetComponent<engine::RectTransform>()->GetWorldCorners(c);
    // c[0] and c[2] are opposite corners, so their mean is the middle of the field. The tap gives
    // it the focus that the injected text needs.
    Press({(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2});
    Release();
    // The word arrives in two pieces with a frame between, so the second has to be appended to the
    // first and the results have to follow the full text.
    engine::Input::InjectText("mo");
    Frames(1);
    engine::Input::InjectText("ve");
    Frames(2);
    EXPECT_EQ(panel->searchField->text(), "move");
    ASSERT_EQ(panel->resultCodes(), std::vector<int32_t>{1001});
    auto results = panel->resultBlocks();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0]->initType(), editor::blocks::InstructionItemInitType::Template);
    EXPECT_FALSE(panel->noResults->activeSelf());

    // The drag starts 20 units inside the result's top-left corner and ends at x = 250, between
    // the delete area (up to 80) and the palette (from 480), so the drop lands on the workspace.
    DragTo(ScreenOf(results[0], 20, 20), {250, 200});
    const auto placed = BlocksOnRoot();
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0]->instructionItemType, 1001);
    EXPECT_EQ(placed[0]->initType(), editor::blocks::InstructionItemInitType::Instance);

    // The search panel is a child of the palette object, so that object has to be active for the
    // panel to react to the new text.
    palette->gameObject()->SetActive(true);
    panel->searchField->SetText("xyzzy");
    Frames(2);
    EXPECT_TRUE(panel->resultBlocks().empty());
    EXPECT_TRUE(panel->noResults->activeSelf()) << "a line says that nothing has that name";
}

TEST_F(BlockSearchTest, ResultsPicture) {
    // The panel goes beside the palette under the same parent, not inside it, so it still shows
    // with the palette switched off.
    palette->gameObject()->SetActive(false);
    auto prefab = engine::Prefab::Load(BlockSearchPanel::PATH);
    ASSERT_TRUE(prefab);
    auto* panel = prefab->Instantiate(palette->parentRect()->gameObject())->GetComponent<BlockSearchPanel>();
    panel->GetComponent<engine::RectTransform>()->SetSizeDelta({260, 0});
    panel->searchField->SetText("e");
    Frames(2);
    // Makes sure there is a list to draw before the picture is compared.
    ASSERT_GE(panel->resultBlocks().size(), 3u);
    renderer->Render();
    EXPECT_EQ(bbtest::CompareWithReference(*renderer, "editor_block_search_results"), "");
}

}  // namespace
