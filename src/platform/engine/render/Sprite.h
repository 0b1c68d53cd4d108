#pragma once
// Sprite: a picture (decoded once, kept as 32-bit RGBA pixels) with an optional nine-slice
// border in pixels. Pictures loaded by path are cached while anything holds them.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/core/Object.h"
#include "platform/engine/core/Geometry.h"

namespace engine {

struct SpriteBorder {
    float left = 0, bottom = 0, right = 0, top = 0;
    bool IsZero() const { return left == 0 && bottom == 0 && right == 0 && top == 0; }
};

class Sprite : public Object {
public:
    // Loads "path" or "path.png" through AssetSource; null (and *error) when missing or not a picture.
    static std::shared_ptr<Sprite> Load(const std::string& path, std::string* error = nullptr);
    static std::shared_ptr<Sprite> FromPng(const std::vector<uint8_t>& bytes, std::string* error = nullptr);
    // Pixels as 0xRRGGBBAA, row 0 at the top.
    static std::shared_ptr<Sprite> FromPixels(int width, int height, const std::vector<uint32_t>& rgba);

    ~Sprite() override;
    int width() const { return _width; }
    int height() const { return _height; }
    const std::string& path() const { return _path; }
    uint64_t id() const { return _id; }
    const SpriteBorder& border() const { return _border; }
    void SetBorder(SpriteBorder b) { _border = b; }
    // Pixel at (x, y), row 0 at the top.
    Color GetPixel(int x, int y) const;
    // The decoded SDL_Surface (renderer use only).
    void* surface() const { return _surface; }

    Sprite();

private:
    int _width = 0, _height = 0;
    std::string _path;
    uint64_t _id;
    SpriteBorder _border;
    void* _surface = nullptr;
};

}  // namespace engine
