/*
 * Builds sprites from PNG bytes or raw pixel words, each owning one ARGB8888 SDL surface, the
 * layout GetPixel decodes. Load looks in a mutex-guarded map by path, and on a miss reads through
 * AssetSource, decodes with FromPng and records the result. The map holds weak references, so it
 * keeps no sprite alive, and a picture whose last holder is gone is read again.
 */
#include "platform/engine/render/Sprite.h"

#include <SDL.h>
#include <SDL_image.h>

#include <atomic>
#include <map>
#include <mutex>

#include "platform/engine/assets/AssetSource.h"

namespace engine {

namespace {
std::atomic<uint64_t> g_spriteIds{1};
std::mutex g_cacheMutex;
std::map<std::string, std::weak_ptr<Sprite>> g_cache;

// Takes over `s` and frees it even when the conversion fails; null passes through, so FromPng
// needs one check for both failures.
SDL_Surface* ToRgba(SDL_Surface* s) {
    if (!s) return nullptr;
    SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(s);
    return c;
}
}  // namespace

Sprite::Sprite() : _id(g_spriteIds++) {}

Sprite::~Sprite() {
    if (_surface) SDL_FreeSurface(static_cast<SDL_Surface*>(_surface));
}

std::shared_ptr<Sprite> Sprite::FromPng(const std::vector<uint8_t>& bytes, std::string* error) {
    if (bytes.empty()) {
        if (error) *error = "empty picture";
        return nullptr;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    // The 1 makes SDL_image close `rw`, also when decoding fails.
    SDL_Surface* s = ToRgba(IMG_Load_RW(rw, 1));
    if (!s) {
        if (error) *error = std::string("not a picture: ") + IMG_GetError();
        return nullptr;
    }
    auto sp = std::make_shared<Sprite>();
    sp->_surface = s;
    sp->_width = s->w;
    sp->_height = s->h;
    return sp;
}

std::shared_ptr<Sprite> Sprite::FromPixels(int width, int height, const std::vector<uint32_t>& rgba) {
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * height) return nullptr;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return nullptr;
    for (int y = 0; y < height; ++y) {
        // Rows are stepped by pitch, in bytes, because SDL may pad them beyond width * 4.
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < width; ++x) {
            uint32_t p = rgba[static_cast<size_t>(y) * width + x];
            // Moves alpha from the low byte to the top: 0x11223344 becomes 0x44112233.
            row[x] = (p & 0xFF) << 24 | (p >> 8);
        }
    }
    auto sp = std::make_shared<Sprite>();
    sp->_surface = s;
    sp->_width = width;
    sp->_height = height;
    return sp;
}

std::shared_ptr<Sprite> Sprite::Load(const std::string& path, std::string* error) {
    {
        // Held for the lookup only, so reading and decoding do not block other loads.
        std::lock_guard lock(g_cacheMutex);
        auto it = g_cache.find(path);
        if (it != g_cache.end())
            if (auto sp = it->second.lock()) return sp;
    }
    std::vector<uint8_t> bytes;
    const bool endsPng = path.size() >= 4 && path.compare(path.size() - 4, 4, ".png") == 0;
    // "icon" tries "icon.png", then "icon"; "icon.png" tries only itself.
    bool ok = AssetSource::Load(endsPng ? path : path + ".png", bytes) || (!endsPng && AssetSource::Load(path, bytes));
    if (!ok) {
        if (error) *error = "picture not found: " + path;
        return nullptr;
    }
    auto sp = FromPng(bytes, error);
    if (!sp) return nullptr;
    sp->_path = path;
    std::lock_guard lock(g_cacheMutex);
    // Keyed by the path as asked for, so "icon" and "icon.png" are separate entries.
    g_cache[path] = sp;
    return sp;
}

Color Sprite::GetPixel(int x, int y) const {
    auto* s = static_cast<SDL_Surface*>(_surface);
    if (!s || x < 0 || y < 0 || x >= s->w || y >= s->h) return Color(0, 0, 0, 0);
    uint32_t p = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch)[x];
    return Color(((p >> 16) & 0xFF) / 255.f, ((p >> 8) & 0xFF) / 255.f, (p & 0xFF) / 255.f, (p >> 24) / 255.f);
}

}  // namespace engine
