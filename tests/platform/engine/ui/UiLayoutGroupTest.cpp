/*
 * Checks that layout groups place children and size their container by rendering or applying the
 * layout and then reading world rectangles. The column test starts from a parsed prefab, adds and
 * removes items and watches the container follow; the grid test builds its cells in code.
 * Positions are read after Render or ApplyAll, since that is when the groups do their work.
 */
#include <gtest/gtest.h>

#include "support/UiTestSupport.h"
#include "platform/engine/prefab/Prefab.h"
#include "platform/engine/ui/LayoutGroup.h"

using namespace engine;

namespace {

class UiLayoutGroupTest : public bbtest::UiTest {};

// A list built the way the project dialog does it: copies of a hidden template under a container.
TEST_F(UiLayoutGroupTest, ColumnPlacesActiveChildrenAndSizesTheContent) {
    // The template stays inactive and takes up no room. The fitter replaces the height of 10 given
    // here: three items make 10 + 3 * 64 + 2 * 8 = 218.
    auto prefab = Prefab::Parse(R"({"name":"list",
      "rect": {"anchorMin":[0,1],"anchorMax":[0,1],"pivot":[0,1],"sizeDelta":[300,10]},
      "components":[{"type":"VerticalLayoutGroup","spacing":8,"paddingTop":10,"paddingLeft":4,"childControlWidth":true},
                    {"type":"ContentSizeFitter","verticalFit":2}],
      "children":[{"name":"template","active":false,"rect":{"sizeDelta":[100,64]},"components":[{"type":"Image"}]}]})");
    ASSERT_TRUE(prefab);
    Canvas* c = MakeCanvas("c");
    GameObject* list = prefab->Instantiate(c->gameObject());
    GameObject* tpl = list->Find("template");
    std::vector<GameObject*> items;
    for (int i = 0; i < 3; ++i) {
        GameObject* it = Prefab::Copy(tpl, list);
        it->SetActive(true);
        items.push_back(it);
    }
    renderer->Render();
    auto* lrt = list->GetComponent<RectTransform>();
    EXPECT_NEAR(lrt->rect().height, 10 + 3 * 64 + 2 * 8, 1e-3) << "fitted to its items";
    // The list hangs by its top-left corner from that of the canvas, which is 400 high. Growing
    // taller therefore leaves its top at 400, and the first item starts below the padding at 390.
    Rect top = items[0]->GetComponent<RectTransform>()->worldRect();
    Rect second = items[1]->GetComponent<RectTransform>()->worldRect();
    EXPECT_NEAR(top.yMax(), 400 - 10, 1e-3);
    EXPECT_NEAR(top.yMin() - second.yMax(), 8, 1e-3);
    EXPECT_NEAR(top.xMin(), 4, 1e-3);
    EXPECT_NEAR(top.width, 296, 1e-3) << "width controlled by the column";
    // Removing one closes the gap after the frame.
    GameObject::Destroy(items[0]);
    // Destruction takes effect with this frame, so items[0] must not be used from here on.
    Frames(1);
    renderer->Render();
    EXPECT_NEAR(items[1]->GetComponent<RectTransform>()->worldRect().yMax(), 390, 1e-3);
    EXPECT_NEAR(lrt->rect().height, 10 + 2 * 64 + 8, 1e-3);
    // An idle frame recomputes nothing.
    uint64_t before = RectTransform::RecomputeCount();
    renderer->Render();
    EXPECT_EQ(RectTransform::RecomputeCount(), before);
}

TEST_F(UiLayoutGroupTest, GridFillsRowsLeftToRight) {
    Canvas* c = MakeCanvas("c");
    auto* grid = RectTransform::Create("grid", c->gameObject());
    grid->SetSizeDelta({330, 300});
    auto* g = grid->gameObject()->AddComponent<GridLayoutGroup>();
    g->cellSize = {100, 50};
    g->spacing = {10, 5};
    std::vector<RectTransform*> cells;
    for (int i = 0; i < 5; ++i) cells.push_back(RectTransform::Create(std::string("c").append(std::to_string(i)), grid));
    // Three columns need 3 * 100 + 2 * 10 = 320, a fourth would need 430. Columns are 110 apart
    // and rows 55, so index 2 stands 220 to the right and index 3 opens the second row.
    LayoutGroup::ApplyAll();
    // 3 columns fit in 330.
    EXPECT_NEAR(cells[2]->worldRect().xMin() - cells[0]->worldRect().xMin(), 220, 1e-3);
    EXPECT_NEAR(cells[0]->worldRect().yMax() - cells[3]->worldRect().yMax(), 55, 1e-3);
    EXPECT_NEAR(cells[3]->worldRect().xMin(), cells[0]->worldRect().xMin(), 1e-3);
}

}  // namespace
