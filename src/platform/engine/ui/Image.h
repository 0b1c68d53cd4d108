#pragma once
// Image: a picture (simple, nine-slice or filled) or, without a picture, a solid rectangle that
// `cornerRadius` rounds. The colour tints the picture; opacity multiplies with groups above.
#include <memory>

#include "platform/engine/render/Sprite.h"
#include "platform/engine/ui/Graphic.h"

namespace engine {

class Image : public Graphic {
public:
    enum class Type { Simple = 0, Sliced = 1, Filled = 3 };
    enum class FillMethod { Horizontal = 0, Vertical = 1 };

    std::shared_ptr<Sprite> sprite;
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0;        // 0 = left/bottom, 1 = right/top
    float fillAmount = 1;      // 0..1
    bool preserveAspect = false;
    float cornerRadius = 0;    // UI units; solid rectangles only
    float pixelsPerUnitMultiplier = 1;  // nine-slice corners are border / multiplier units
    bool enabledDraw = true;   // false hides the image but keeps it as a hit target

    // Setters for what changes at run time; after writing a field directly, call SetDirty().
    void SetSprite(std::shared_ptr<Sprite> s) {
        if (sprite == s) return;
        sprite = std::move(s);
        SetDirty();
    }
    void SetFillAmount(float f) {
        if (fillAmount == f) return;
        fillAmount = f;
        SetDirty();
    }
    void SetEnabledDraw(bool on) {
        if (enabledDraw == on) return;
        enabledDraw = on;
        SetDirty();
    }
    void Draw(DrawContext& ctx, const Matrix2D& m, Rect rect, float alpha) override;
    void Transfer(PrefabArchive& a);
};

}  // namespace engine
