#pragma once
// Renderer: draws every canvas through SDL2, into a window or offscreen into a surface (tests,
// screenshots, machines without a display; the software renderer needs no video driver).
//
// Render() clears to the camera's background colour and draws the UiTree list: solid and
// rounded rectangles (cached nine-slice corner textures), outlines, pictures (simple, sliced,
// filled, tinted), texts (one cached texture per laid-out text, built from the glyph cache),
// with opacity groups and rectangular clipping. Textures unused for a few seconds are freed.
// The renderer made last is Renderer::Main(); it sets Screen's size. Frame-loop thread only.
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

    void Render();
    void Present();
    // Writes the last rendered frame as PNG (parent directories are created).
    bool Screenshot(const std::string& path, std::string* error = nullptr);
    // Pixel of the last frame; (0, 0) is the top-left corner of the image.
    Color ReadPixel(int x, int y);
    // Draws (and presents) at the end of every frame of the main loop until switched off.
    void SetAutoRender(bool on, bool present = true);

    struct Stats {
        int items = 0;
        int drawCalls = 0;
        size_t textures = 0;
    };
    Stats lastStats() const;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
    Renderer();
};

// Screenshot of the main renderer's last frame; false (and *error) when there is none.
bool Screenshot(const std::string& path, std::string* error = nullptr);

}  // namespace engine
