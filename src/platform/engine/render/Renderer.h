#pragma once
// Renderer: draws every canvas through SDL2, into a window or offscreen into a surface (tests,
// screenshots, machines without a display; the software renderer needs no video driver).
//
// Render() walks the canvases in drawing order (the order UiTree lists) and draws solid and
// rounded rectangles and outlines (one texture per pixel size, one copy each), pictures
// (simple, sliced, filled, tinted) and texts (one cached texture per laid-out text), with
// opacity groups and rectangular clipping. What it costs follows what changed:
//  - a frame in which nothing changed (GameObject::DrawSequence, screen size, background,
//    canvas order) draws nothing and Present() shows nothing new;
//  - otherwise the areas that changed are found from each element's draw record (where its
//    subtree was drawn, with the versions it had) and only they are cleared and redrawn (up to
//    four separate rectangles, else their bounding box);
//  - a subtree whose cached bounds lie outside the clip, the screen or that box costs one test;
//  - an element with RenderCache is copied from its texture, one with RenderLayer from its
//    layer, rebuilt only when their content changed (see those headers).
// The frame is kept between frames (the offscreen surface, or a texture behind the window).
// Limits of every texture cache are in RenderLimits.h. The renderer made last is
// Renderer::Main(); it sets Screen's size. Frame-loop thread only.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/engine/core/Geometry.h"

namespace engine {

class Renderer {
public:
    static std::unique_ptr<Renderer> CreateOffscreen(int width, int height, std::string* error = nullptr);
    // Opens a window (hidden when `hidden`); `software` picks SDL's software renderer.
    static std::unique_ptr<Renderer> CreateWindowed(const std::string& title, int width, int height, bool hidden,
                                                    bool software, std::string* error = nullptr);
    static Renderer* Main();

    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    int width() const;
    int height() const;
    // Background when no camera gives one.
    Color clearColor{0.957f, 0.969f, 0.984f, 1};

    // Draws what changed since the last drawn frame; false when nothing did (nothing drawn).
    bool Render();
    // Shows the last drawn frame in the window, once (nothing when no frame was drawn since).
    void Present();
    // The next Render() draws everything.
    void Invalidate();

    // Switches for comparisons (benchmarks, tests): off draws every element every frame.
    struct Options {
        bool caches = true;          // RenderCache boundaries
        bool layers = true;          // RenderLayer layers
        bool skipUnchanged = true;   // skip frames in which nothing changed
        bool partialRedraw = true;   // redraw the changed area only
        bool culling = true;         // skip subtrees outside the clip and the screen
        // Time a frame may spend drawing cached subtrees anew (0: no limit; walking the tree and
        // copying textures do not count). Over it, after at least `minBuildsPerFrame`, a cache
        // that needs drawing shows its old texture (scaled when the zoom changed) or, without
        // one, the first graphic of its own part (a block's body, without labels and fields),
        // nested caches on top; it is drawn properly in a later frame. A zoom over thousands of
        // blocks so keeps the frame short and refines over the next frames.
        double buildBudgetMs = 0;
        int minBuildsPerFrame = 16;
    };
    void SetOptions(const Options& o);
    Options options() const;
    // Writes the last rendered frame as PNG (parent directories are created).
    bool Screenshot(const std::string& path, std::string* error = nullptr);
    // Pixel of the last frame; (0, 0) is the top-left corner of the image.
    Color ReadPixel(int x, int y);
    // Draws (and presents) at the end of every frame of the main loop until switched off.
    void SetAutoRender(bool on, bool present = true);

    struct Stats {
        int items = 0;            // graphics drawn
        int drawCalls = 0;
        size_t textures = 0;
        bool skipped = false;     // nothing changed: nothing drawn
        int culled = 0;           // subtrees skipped by their bounds
        int cacheBuilds = 0;      // cached subtrees drawn anew
        int layerBuilds = 0;
        int layerScrolls = 0;     // layers moved by copying, only uncovered strips drawn
        int layerPatches = 0;     // layers drawn again only where something in them changed
        int64_t redrawnPixels = 0;
        size_t cachedPixels = 0;  // held by cache and layer textures
        size_t layerPixels = 0;   // of which layers
        size_t cacheTextures = 0; // cached subtrees and layers kept
        int deferredBuilds = 0;   // caches over the build budget, shown approximately
    };
    // Caches shown approximately in the last frame wait to be drawn properly.
    bool Refining() const;
    Stats lastStats() const;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
    Renderer();
};

// Screenshot of the main renderer's last frame; false (and *error) when there is none.
bool Screenshot(const std::string& path, std::string* error = nullptr);

}  // namespace engine
