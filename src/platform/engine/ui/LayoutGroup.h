#pragma once
// Layout groups place the active children of their element: in a column (VerticalLayoutGroup),
// a row (HorizontalLayoutGroup) or a grid of equal cells (GridLayoutGroup), from the top-left
// inside `padding`, `spacing` apart. Children get top-left anchors; their size is kept unless the
// group controls it (column: width = inner width when childControlWidth; row: height likewise).
// A ContentSizeFitter on the same element sizes it to what the group needs (scroll contents).
// Groups apply before each draw and hit test and in LateUpdate; unchanged values touch nothing.
#include "platform/engine/scene/Component.h"
#include "platform/engine/core/Geometry.h"

namespace engine {

class PrefabArchive;
class RectTransform;

class LayoutGroup : public Component {
public:
    float paddingLeft = 0, paddingRight = 0, paddingTop = 0, paddingBottom = 0;
    bool childControlWidth = false;
    bool childControlHeight = false;

    unsigned UpdateMask() const override { return kLateUpdate; }
    void LateUpdate() override { Apply(); }
    void OnEnable() override;
    void OnDisable() override;
    // Places the children now; returns the size the content needs (own units).
    virtual Vector2 Apply() = 0;
    // Applies every enabled group, parents before children.
    static void ApplyAll();
    void Transfer(PrefabArchive& a);

protected:
    RectTransform* Rt();
    static void Place(RectTransform* child, float x, float yFromTop, float w, float h);
};

class VerticalLayoutGroup : public LayoutGroup {
public:
    float spacing = 0;
    Vector2 Apply() override;
    void Transfer(PrefabArchive& a);
};

class HorizontalLayoutGroup : public LayoutGroup {
public:
    float spacing = 0;
    Vector2 Apply() override;
    void Transfer(PrefabArchive& a);
};

class GridLayoutGroup : public LayoutGroup {
public:
    Vector2 cellSize{100, 100};
    Vector2 spacing{0, 0};
    int constraintCount = 0;  // columns; 0 = as many as fit the width
    Vector2 Apply() override;
    void Transfer(PrefabArchive& a);
};

class ContentSizeFitter : public Component {
public:
    enum class FitMode { Unconstrained = 0, PreferredSize = 2 };
    unsigned UpdateMask() const override { return 0; }
    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::PreferredSize;
    void Transfer(PrefabArchive& a);
};

}  // namespace engine
