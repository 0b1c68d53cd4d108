#pragma once
// BlockShape: the body of a block (on its "instruction" element, filling the block) and the
// block's layout.
//
// Shapes, drawn from convex polygons so that edges stay exact at any zoom:
//   Statement  a bar with a notch in its top edge and a tab under its bottom edge, so blocks in a
//              sequence read as puzzle pieces;
//   Container  a C: a header arm, a left bar beside each mouth, an arm between mouths and a foot;
//              each mouth is as tall as what sits in it (at least MOUTH_MIN_HEIGHT);
//   Head       the program's first block: a rounded top, the tab underneath;
//   Condition  a hexagon (a yes/no value);
//   Value      a rounded pill (a number).
// Every shape has a darker edge (EDGE units), so blocks of one colour nested in each other
// stay apart at a glance. The block is at least HEADER_MIN_HEIGHT (48) tall: a child's finger target.
//
// Layout (Relayout, run at start and whenever a slot's size changes): the header row's elements
// go left to right with SPACING between them and vertically centred; the mouths follow below the
// header, with the arm labels between them; the block's rectangle takes the resulting size.
#include <vector>

#include "platform/engine/ui/Graphic.h"

namespace engine {
class PrefabArchive;
class RectTransform;
}  // namespace engine

namespace editor::blocks {

class InstructionItemBase;

class BlockShape : public engine::Graphic {
public:
    enum class Shape { Statement = 0, Container = 1, Head = 2, Condition = 3, Value = 4 };

    static constexpr float HEADER_MIN_HEIGHT = 48;
    static constexpr float PADDING = 12;
    static constexpr float SPACING = 8;
    static constexpr float ARM_WIDTH = 24;
    static constexpr float FOOT_HEIGHT = 24;
    static constexpr float MOUTH_MIN_HEIGHT = 32;
    static constexpr float NOTCH_LEFT = 16, NOTCH_WIDTH = 24, NOTCH_DEPTH = 6, NOTCH_SLANT = 5;
    static constexpr float EDGE = 1.5f;        // edge width, units
    static constexpr float EDGE_SHADE = 0.72f;  // edge colour: the body's colour times this
    static constexpr float CORNER = 5;

    Shape shape = Shape::Statement;
    float minWidth = 120;
    // The header row, left to right (labels, fields, slot anchors).
    std::vector<engine::RectTransform*> row;
    // Labels of the arms between mouths (the if-else's "else"): element i sits in the arm above
    // mouth i + 1, at the left; that arm grows to hold it.
    std::vector<engine::RectTransform*> armLabels;
    static constexpr float ARM_LABEL_PADDING = 4;
    engine::Color shadeColor{0, 0, 0, 0.28f};  // the drop shadow while dragged
    // The lifted look while the block is dragged: a soft shadow further down and to the right.
    bool dropShadow = false;
    static constexpr float DROP_SHADOW = 8;

    // Lays out the block that this body belongs to.
    void Relayout(InstructionItemBase& block);

    struct Mouth {
        float top;     // below the block's top edge
        float height;
    };
    const std::vector<Mouth>& mouths() const { return _mouths; }

    void Draw(engine::DrawContext& ctx, const engine::Matrix2D& m, engine::Rect rect, float alpha) override;
    bool HitTest(engine::Vector2 local) override;
    void Transfer(engine::PrefabArchive& a);

private:
    std::vector<Mouth> _mouths;
    void DrawBody(engine::DrawContext& ctx, const engine::Matrix2D& m, engine::Rect r, engine::Color c);
};

}  // namespace editor::blocks
