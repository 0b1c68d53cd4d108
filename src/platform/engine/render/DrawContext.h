#pragma once
// DrawContext: what a graphic may draw, in its own units under a local-to-world matrix.
// The renderer implements it; colours already carry the opacity of groups above the element.
#include <string>

#include "platform/engine/render/Sprite.h"
#include "platform/engine/core/Geometry.h"

namespace engine {

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };
enum class FontStyle { Normal = 0, Bold = 1 };

struct TextSettings {
    float fontSize = 24;  // UI units
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = true;          // wrap at the rectangle's width
    float lineSpacing = 1;     // multiple of the font's line height
};

class DrawContext {
public:
    virtual ~DrawContext() = default;
    // Solid rectangle; radius > 0 rounds its corners (UI units).
    virtual void FillRect(const Matrix2D& m, Rect local, Color c, float radius = 0) = 0;
    // Solid convex polygon (points in order, either winding; 3 or more), edges exact at any scale.
    virtual void FillConvex(const Matrix2D& m, const Vector2* points, int count, Color c) = 0;
    // Outline of `width` units inside the rectangle's edge.
    virtual void StrokeRect(const Matrix2D& m, Rect local, Color c, float width, float radius = 0) = 0;
    // Part `uv` (0..1, y up) of a picture stretched over `local`.
    virtual void DrawSprite(const Matrix2D& m, Rect local, const Sprite& s, Rect uv, Color c) = 0;
    // Nine-slice: corners keep their size (border in picture pixels times `unitsPerPixel`).
    virtual void DrawSliced(const Matrix2D& m, Rect local, const Sprite& s, SpriteBorder border, Color c,
                            float unitsPerPixel = 1) = 0;
    virtual void DrawText(const Matrix2D& m, Rect local, const std::string& text, const TextSettings& t, Color c) = 0;
};

}  // namespace engine
