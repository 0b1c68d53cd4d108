#pragma once
// Fonts: Noto Sans CJK (regular and bold; the Simplified Chinese face of the collection) with
// DejaVu Sans for glyphs it lacks. Each face is opened once (the first time it is needed) and
// set to each pixel size with TTF_SetFontSize. Glyphs are rendered once per (face, pixel size,
// character) and kept in a least-recently-used cache of RenderLimits::MAX_GLYPHS; texts are
// laid out from them (line breaks at spaces and between CJK characters, then anywhere when a
// word is wider than the line).
// Frame-loop thread only.
#include <string>

#include "platform/engine/render/DrawContext.h"

namespace engine {

class Fonts {
public:
    // Opens the font files once; false when no usable font is installed.
    static bool Init();
    // Size in UI units of `text` laid out at `t.fontSize`, wrapped at `wrapWidth` units when
    // t.wrap and wrapWidth > 0.
    static Vector2 Measure(const std::string& text, const TextSettings& t, float wrapWidth);
    // Renders the laid-out text, white with alpha, at `pixelScale` pixels per unit, aligned
    // horizontally inside `wrapWidth` units (0 = its own width). Returns an SDL_Surface the
    // caller frees, or null.
    static void* RenderText(const std::string& text, const TextSettings& t, float pixelScale, float wrapWidth);
    static size_t CachedGlyphCount();
    // Font files open now (one per face, whatever the sizes used).
    static int OpenFontCount();
    static void ClearCache();
};

}  // namespace engine
