#pragma once
// RenderLimits: every bound on what the renderer and the font code keep, in one place.
#include <cstddef>

namespace engine::RenderLimits {

// Rendered glyphs kept (least recently used go first); about 1-4 KiB each.
inline constexpr size_t MAX_GLYPHS = 4096;
// Laid-out text textures kept; each is the text's own size.
inline constexpr size_t MAX_TEXT_TEXTURES = 2048;
// Rounded-shape textures (one per pixel size, radius and outline width).
inline constexpr size_t MAX_SHAPE_TEXTURES = 512;
// A shape larger than this (either side, pixels) is drawn from nine pieces instead.
inline constexpr int MAX_SHAPE_SIDE = 512;
// Cached subtree textures: count and a pixel budget (4 bytes a pixel).
inline constexpr size_t MAX_CACHE_TEXTURES = 30000;
inline constexpr size_t MAX_CACHE_PIXELS_TOTAL = 32u * 1024 * 1024;  // 128 MiB; least recently drawn go first
// A subtree larger than this many pixels is drawn directly, not cached.
inline constexpr size_t MAX_CACHE_PIXELS = 1024 * 1024;
// What an interactive program lets a frame spend drawing caches anew (Renderer::Options::
// buildBudgetMs): a quarter of a 60 Hz frame.
inline constexpr double INTERACTIVE_BUILD_BUDGET_MS = 4.0;
// Sprite, text and shape textures unused for this many drawn frames are freed.
inline constexpr long UNUSED_FRAMES = 300;

}  // namespace engine::RenderLimits
