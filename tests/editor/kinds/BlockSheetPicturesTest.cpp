// Reference pictures: every block kind on one sheet, in English and in Chinese, and each palette
// panel in both languages.
#include <gtest/gtest.h>

#include <algorithm>

#include "editor/blocks/InstructionItemBase.h"
#include "editor/palette/BlockPalette.h"
#include "editor/palette/InstructionCategoryPanel.h"
#include "editor/palette/InstructionTypeItemStorage.h"
#include "editor/support/EditorTest.h"
#include "platform/engine/ui/RectTransform.h"
#include "program/BlockKindCatalogue.h"
#include "ui/LocalizationController.h"

namespace {

using editor::palette::BlockPalette;
using editor::palette::InstructionTypeItemStorage;

class BlockSheetPicturesTest : public bbtest::EditorTest {
protected:
    // The size is set in the constructor because gtest runs it before SetUp, so the fixture's
    // set-up already finds these values.
    BlockSheetPicturesTest() {
        width = 2360;
        height = 1240;
    }
    // The 50 kinds in code order, top to bottom in four columns.
    void LayOutSheet() {
        palette->gameObject()->SetActive(false);
        float x = 16, y = 16, columnWidth = 0;
        for (const program::BlockKind& kind : program::BlockKindCatalogue::Kinds()) {
            // The block's size is known only once it exists, so it is placed at the current spot
            // first, given a frame, and then measured.
            auto* b = Place(InstructionTypeItemStorage::LayoutOf(kind.code()), x, y);
            ASSERT_NE(b, nullptr);
            Frames(1);
            const engine::Rect r = b->rectTransform()->rect();
            // The limit is 1240 - 16 = 1224: a block 90 high at y = 1150 would end at 1240, so it
            // moves to the top of the next column. Only its position changes, so the size in r
            // still holds for the sums below. The sheet's y counts down while the anchored y
            // counts up, hence -y.
            if (y + r.height > height - 16) {  // next column, right of the widest block of this one
                x += columnWidth + 40;
                y = 16;
                columnWidth = 0;
                b->rectTransform()->SetAnchoredPosition({x, -y});
            }
            columnWidth = std::max(columnWidth, r.width);
            y += r.height + 14;
        }
        Frames(2);
    }
};

TEST_F(BlockSheetPicturesTest, EveryBlockInEnglish) {
    LayOutSheet();
    renderer->Render();
    EXPECT_EQ(bbtest::CompareWithReference(*renderer, "editor_kinds_sheet_english"), "");
}

TEST_F(BlockSheetPicturesTest, EveryBlockInChinese) {
    // Set before the blocks are made, so they are built with the Chinese texts already in force.
    ui::LocalizationController::instance()->SetLanguage("ChineseSimplified");
    LayOutSheet();
    renderer->Render();
    EXPECT_EQ(bbtest::CompareWithReference(*renderer, "editor_kinds_sheet_chinese"), "");
}

class PalettePicturesTest : public bbtest::EditorTest, public ::testing::WithParamInterface<const char*> {
protected:
    PalettePicturesTest() {
        width = 1280;
        height = 800;
    }
};

TEST_P(PalettePicturesTest, EachPanel) {
    ui::LocalizationController::instance()->SetLanguage(GetParam());
    palette->SetSizeDelta({560, 0});
    auto* blocks = palette->gameObject()->AddComponent<BlockPalette>();
    Frames(1);
    // Indexed by panel number, so the order must follow OpenPanel's and there must be at least
    // PANEL_COUNT names.
    const char* names[] = {"movement", "sound_and_lights", "sensors", "control", "operators"};
    for (size_t i = 0; i < BlockPalette::PANEL_COUNT; ++i) {
        blocks->OpenPanel(i);
        Frames(2);
        renderer->Render();
        // An empty result means the picture matches. The language is part of the name, as in
        // "editor_palette_movement_English", so the two runs do not share a reference.
        EXPECT_EQ(bbtest::CompareWithReference(*renderer, std::string("editor_palette_") + names[i] + "_" + GetParam()), "");
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, PalettePicturesTest, ::testing::Values("English", "ChineseSimplified"));

}  // namespace
