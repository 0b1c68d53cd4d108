// The picture at the head of every block kind: a known drawing, first in the header row, inside
// the header without covering the next element; and drawn into the block's cached texture in the
// ink colour with its cut-outs in the block's colour.
#include <gtest/gtest.h>

#include "editor/blocks/BlockDrawing.h"
#include "editor/blocks/BlockIcon.h"
#include "editor/blocks/BlockShape.h"
#include "editor/kinds/KindsTestSupport.h"
#include "platform/engine/render/RenderCache.h"
#include "platform/engine/ui/RectTransform.h"
#include "program/BlockKindCatalogue.h"

namespace {

using editor::blocks::BlockIcon;
using editor::blocks::BlockShape;
using editor::palette::InstructionTypeItemStorage;

class BlockIconTest : public bbtest::KindsTest {
protected:
    // Screen point of grid point (gx, gy) of the icon's 24-unit square (y down from its top).
    static engine::Vector2 GridPoint(BlockIcon* icon, float gx, float gy) {
        engine::Vector3 c[4];
        icon->rectTransform()->GetWorldCorners(c);
        const float w = c[2].x - c[0].x, h = c[2].y - c[0].y, side = std::min(w, h);
        const float x0 = c[0].x + (w - side) / 2, top = c[0].y + (h + side) / 2;
        return {x0 + gx * side / 24, top - gy * side / 24};
    }
};

engine::Rect WorldRect(engine::RectTransform* rt) {
    engine::Vector3 c[4];
    rt->GetWorldCorners(c);
    return {c[0].x, c[0].y, c[2].x - c[0].x, c[2].y - c[0].y};
}

TEST_F(BlockIconTest, EveryKindLeadsItsHeaderWithAKnownPictureThatCoversNothing) {
    for (const program::BlockKind& kind : program::BlockKindCatalogue::Kinds()) {
        auto* block = Place(InstructionTypeItemStorage::LayoutOf(kind.code()), 100, 40);
        ASSERT_NE(block, nullptr) << kind.typeName;
        const auto icons = block->gameObject()->GetComponentsInChildren<BlockIcon>(true);
        ASSERT_EQ(icons.size(), 1u) << kind.typeName;
        BlockIcon* icon = icons[0];
        EXPECT_TRUE(BlockIcon::IsKnown(icon->icon)) << kind.typeName << " draws \"" << icon->icon << "\"";
        EXPECT_FALSE(icon->raycastTarget) << kind.typeName << ": a press on the picture must reach the block";
        auto* body = icon->gameObject()->parent()->GetComponent<BlockShape>();
        ASSERT_NE(body, nullptr) << kind.typeName;
        ASSERT_GE(body->row.size(), 2u) << kind.typeName;
        EXPECT_EQ(body->row[0], icon->rectTransform()) << kind.typeName;

        const engine::Rect b = WorldRect(block->rectTransform()), r = WorldRect(icon->rectTransform());
        const float headerBottom = b.yMax() - BlockShape::HEADER_MIN_HEIGHT;
        EXPECT_GE(r.y, headerBottom) << kind.typeName;  // the picture keeps the header at the finger height
        EXPECT_LE(r.yMax(), b.yMax()) << kind.typeName;
        EXPECT_GE(r.x, b.x + BlockShape::PADDING) << kind.typeName;
        for (size_t i = 1; i < body->row.size(); ++i) {
            if (body->row[i] && body->row[i]->gameObject()->activeInHierarchy()) {
                EXPECT_GE(WorldRect(body->row[i]).x, r.xMax()) << kind.typeName << " row element " << i;
            }
        }
        engine::GameObject::Destroy(block->gameObject());
        Frames(1);
    }
}

TEST_F(BlockIconTest, ThePictureIsInTheCachedBlockInInkWithCutOutsInTheBlockColour) {
    palette->gameObject()->SetActive(false);
    auto* block = Place("take_photo_item", 120, 60);
    editor::blocks::BlockDrawing::MakeCacheBoundary(block->gameObject());
    auto* icon = block->gameObject()->GetComponentInChildren<BlockIcon>(true);
    ASSERT_NE(icon, nullptr);
    ASSERT_EQ(icon->icon, "camera");
    const engine::Color body = icon->gameObject()->parent()->GetComponent<BlockShape>()->color();
    auto* cache = block->GetComponent<engine::RenderCache>();
    ASSERT_NE(cache, nullptr);

    for (int step = 0; step < 2; ++step) {
        Frames(1);
        renderer->Render();
        const engine::Vector2 lens = GridPoint(icon, 12, 13.75f), rim = GridPoint(icon, 12, 9.6f),
                              casing = GridPoint(icon, 4, 17);
        EXPECT_TRUE(bbtest::ColorNear(PixelAt(lens.x, lens.y), icon->color(), 0.1f)) << "step " << step;
        EXPECT_TRUE(bbtest::ColorNear(PixelAt(rim.x, rim.y), body, 0.1f)) << "step " << step;
        EXPECT_TRUE(bbtest::ColorNear(PixelAt(casing.x, casing.y), icon->color(), 0.1f)) << "step " << step;
        // Moved by whole pixels: the same texture is copied to the new place.
        auto* rt = block->rectTransform();
        rt->SetAnchoredPosition(rt->anchoredPosition() + engine::Vector2{37, -21});
    }
    EXPECT_EQ(cache->rebuildCount(), 1u);
}

}  // namespace
