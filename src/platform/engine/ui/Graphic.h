#pragma once
// Graphic: base of everything a canvas draws (images, texts). `color` tints it; `raycastTarget`
// makes it catch pointer events. Drawn by the renderer in canvas and sibling order.
#include "platform/engine/scene/Component.h"
#include "platform/engine/core/Geometry.h"

namespace engine {

class DrawContext;
class PrefabArchive;
class RectTransform;
class Canvas;

class Graphic : public Component {
public:
    unsigned UpdateMask() const override { return 0; }

    Color color() const { return _color; }
    void SetColor(Color c) {
        if (_color == c) return;
        _color = c;
        SetDirty();
    }
    // Tells the renderer that this graphic draws differently (call after changing a public
    // field at run time; the setters call it). Caches and layers above it are redrawn.
    void SetDirty() {
        if (GameObject* go = gameObject()) go->MarkDrawDirty();
    }
    bool raycastTarget = true;

    RectTransform* rectTransform();
    Canvas* canvas() const;

    // Draws with `m` = local to world and `rect` = the element's rectangle; `alpha` is the
    // product of the opacity groups above it.
    virtual void Draw(DrawContext& ctx, const Matrix2D& m, Rect rect, float alpha) = 0;
    // What the graphic may cover, own units (the rect; text that overflows it covers more).
    virtual Rect DrawBounds(Rect rect) { return rect; }
    // Whether a point (own units) hits the graphic; rect test already passed.
    virtual bool HitTest(Vector2 /*local*/) { return true; }

    void Transfer(PrefabArchive& a);

protected:
    Color _color{1, 1, 1, 1};
    RectTransform* _rt = nullptr;
};

}  // namespace engine
