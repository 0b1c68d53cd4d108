#include "platform/engine/render/Renderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <unordered_map>
#include <vector>

#include "platform/engine/core/Console.h"
#include "platform/engine/render/DrawContext.h"
#include "platform/engine/render/Fonts.h"
#include "platform/engine/render/Screen.h"
#include "platform/engine/render/Sprite.h"
#include "platform/engine/time/FrameLoop.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/UiTree.h"

namespace engine {

namespace {
Renderer* g_main = nullptr;

struct TexEntry {
    SDL_Texture* tex = nullptr;
    int w = 0, h = 0;
    int64_t lastUsed = 0;
};

SDL_Color ToSdl(Color c) { return SDL_Color{Color::ToByte(c.r), Color::ToByte(c.g), Color::ToByte(c.b), Color::ToByte(c.a)}; }

// Signed distance from a point to a rounded rectangle [0,w]x[0,h] with corner radius r.
float RoundedSdf(float px, float py, float w, float h, float r) {
    float cx = std::clamp(px, r, w - r), cy = std::clamp(py, r, h - r);
    float dx = px - cx, dy = py - cy;
    if (px >= r && px <= w - r) return std::max(-py, py - h);
    if (py >= r && py <= h - r) return std::max(-px, px - w);
    return std::sqrt(dx * dx + dy * dy) - r;
}
}  // namespace

struct Renderer::Impl : DrawContext {
    SDL_Window* window = nullptr;
    SDL_Renderer* r = nullptr;
    SDL_Surface* target = nullptr;  // offscreen
    int w = 0, h = 0;
    int64_t frame = 0;
    uint64_t hook = 0;
    Stats stats;
    std::unordered_map<uint64_t, TexEntry> spriteTex;
    std::unordered_map<std::string, TexEntry> textTex;
    std::unordered_map<uint64_t, TexEntry> shapeTex;  // rounded fills and rings by (radius, width)
    std::vector<UiItem> items;
    bool clipOn = false;
    SDL_Rect clipRect{};

    ~Impl() override {
        for (auto* m : {&spriteTex, &shapeTex})
            for (auto& [k, e] : *m) SDL_DestroyTexture(e.tex);
        for (auto& [k, e] : textTex) SDL_DestroyTexture(e.tex);
        if (r) SDL_DestroyRenderer(r);
        if (target) SDL_FreeSurface(target);
        if (window) SDL_DestroyWindow(window);
    }

    // ---- coordinates: world y-up to SDL y-down ----
    SDL_FPoint ToScreen(Vector2 p) const { return SDL_FPoint{p.x, static_cast<float>(h) - p.y}; }

    void Quad(SDL_Texture* tex, int tw, int th, Rect src /*tex px, y down*/, const Matrix2D& m, Rect local, SDL_Color c) {
        ++stats.drawCalls;
        if (m.IsAxisAligned() && m.a > 0 && m.d > 0) {
            Vector2 p0 = m.Apply({local.xMin(), local.yMin()}), p1 = m.Apply({local.xMax(), local.yMax()});
            // Edges on whole pixels, so that pieces of one shape meet without seams.
            float x0 = std::round(p0.x), x1 = std::round(p1.x), y0 = std::round(p0.y), y1 = std::round(p1.y);
            SDL_FRect dst{x0, static_cast<float>(h) - y1, x1 - x0, y1 - y0};
            if (dst.w <= 0 || dst.h <= 0) return;
            if (!tex) {
                SDL_SetRenderDrawColor(r, c.r, c.g, c.b, c.a);
                SDL_RenderFillRectF(r, &dst);
                return;
            }
            SDL_Rect s{static_cast<int>(std::lround(src.x)), static_cast<int>(std::lround(src.y)),
                       std::max(1, static_cast<int>(std::lround(src.width))), std::max(1, static_cast<int>(std::lround(src.height)))};
            SDL_SetTextureColorMod(tex, c.r, c.g, c.b);
            SDL_SetTextureAlphaMod(tex, c.a);
            SDL_RenderCopyF(r, tex, &s, &dst);
            return;
        }
        SDL_Vertex v[4];
        Vector2 corners[4] = {{local.xMin(), local.yMax()}, {local.xMax(), local.yMax()}, {local.xMax(), local.yMin()}, {local.xMin(), local.yMin()}};
        float u0 = tw ? src.x / tw : 0, u1 = tw ? (src.x + src.width) / tw : 1;
        float v0 = th ? src.y / th : 0, v1 = th ? (src.y + src.height) / th : 1;
        SDL_FPoint uv[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
        for (int i = 0; i < 4; ++i) {
            v[i].position = ToScreen(m.Apply(corners[i]));
            v[i].color = c;
            v[i].tex_coord = uv[i];
        }
        int idx[6] = {0, 1, 2, 0, 2, 3};
        SDL_RenderGeometry(r, tex, v, 4, idx, 6);
    }

    SDL_Texture* Upload(SDL_Surface* s) {
        SDL_Texture* t = SDL_CreateTextureFromSurface(r, s);
        if (t) SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        return t;
    }

    TexEntry* SpriteTexture(const Sprite& s) {
        auto it = spriteTex.find(s.id());
        if (it == spriteTex.end()) {
            auto* surf = static_cast<SDL_Surface*>(s.surface());
            if (!surf) return nullptr;
            TexEntry e{Upload(surf), surf->w, surf->h, frame};
            if (!e.tex) return nullptr;
            it = spriteTex.emplace(s.id(), e).first;
        }
        it->second.lastUsed = frame;
        return &it->second;
    }

    // White rounded shape, size 2*b+2 square, nine-sliced with border b: a fill (width 0) or a ring.
    TexEntry* ShapeTexture(int radius, int width, int* border) {
        int b = std::max({radius, width, 1});
        *border = b;
        uint64_t key = (static_cast<uint64_t>(radius) << 32) | static_cast<uint32_t>(width);
        auto it = shapeTex.find(key);
        if (it == shapeTex.end()) {
            int size = 2 * b + 2;
            SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_ARGB8888);
            for (int y = 0; y < size; ++y) {
                auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch);
                for (int x = 0; x < size; ++x) {
                    float d = RoundedSdf(x + 0.5f, y + 0.5f, static_cast<float>(size), static_cast<float>(size), static_cast<float>(radius));
                    float a = std::clamp(0.5f - d, 0.f, 1.f);
                    if (width > 0) a *= std::clamp(0.5f + d + static_cast<float>(width), 0.f, 1.f);
                    row[x] = (static_cast<uint32_t>(std::lround(a * 255)) << 24) | 0xFFFFFF;
                }
            }
            TexEntry e{Upload(s), size, size, frame};
            SDL_FreeSurface(s);
            it = shapeTex.emplace(key, e).first;
        }
        it->second.lastUsed = frame;
        return &it->second;
    }

    // Nine pieces: texture border (px, top-down l,t,r,b) onto local rect with border in units.
    void Nine(TexEntry* t, float bl, float bb, float br, float bt, const Matrix2D& m, Rect local, float ul, float ub, float ur, float ut,
              SDL_Color c) {
        float sx = (ul + ur) > local.width && ul + ur > 0 ? local.width / (ul + ur) : 1;
        float sy = (ub + ut) > local.height && ub + ut > 0 ? local.height / (ub + ut) : 1;
        ul *= sx; ur *= sx; ub *= sy; ut *= sy;
        float xs[4] = {local.xMin(), local.xMin() + ul, local.xMax() - ur, local.xMax()};
        float ys[4] = {local.yMin(), local.yMin() + ub, local.yMax() - ut, local.yMax()};
        float txs[4] = {0, bl, t->w - br, static_cast<float>(t->w)};
        float tys[4] = {static_cast<float>(t->h), t->h - bb, bt, 0};  // texture y runs down
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i) {
                Rect dst = Rect::MinMax(xs[i], ys[j], xs[i + 1], ys[j + 1]);
                if (dst.width <= 0.001f || dst.height <= 0.001f) continue;
                Rect src = Rect::MinMax(txs[i], tys[j + 1], txs[i + 1], tys[j]);
                if (src.width <= 0 || src.height <= 0) continue;
                Quad(t->tex, t->w, t->h, src, m, dst, c);
            }
    }

    static float ScaleOf(const Matrix2D& m) { return std::sqrt(m.c * m.c + m.d * m.d); }

    // ---- DrawContext ----
    void FillRect(const Matrix2D& m, Rect local, Color c, float radius) override {
        SDL_Color sc = ToSdl(c);
        if (sc.a == 0) return;
        float scale = ScaleOf(m);
        int rpx = static_cast<int>(std::lround(radius * scale));
        rpx = std::min(rpx, static_cast<int>(std::min(local.width, local.height) * scale / 2));
        if (rpx <= 0) {
            if (m.IsAxisAligned()) {
                SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
                Quad(nullptr, 0, 0, {}, m, local, sc);
            } else {
                int b;
                TexEntry* t = ShapeTexture(0, 0, &b);
                Quad(t->tex, t->w, t->h, Rect(1, 1, t->w - 2.f, t->h - 2.f), m, local, sc);
            }
            return;
        }
        int b;
        TexEntry* t = ShapeTexture(rpx, 0, &b);
        float u = b / scale;
        if (m.IsAxisAligned() && m.a > 0 && m.d > 0 && local.width > 2 * u && local.height > 2 * u) {
            // Corners from the texture at their own size; the rest as solid fills (much cheaper
            // on the software renderer than stretching the texture's middle).
            const float tw = static_cast<float>(t->w), th = static_cast<float>(t->h), fb = static_cast<float>(b);
            Quad(t->tex, t->w, t->h, Rect(0, th - fb, fb, fb), m, Rect(local.xMin(), local.yMin(), u, u), sc);
            Quad(t->tex, t->w, t->h, Rect(tw - fb, th - fb, fb, fb), m, Rect(local.xMax() - u, local.yMin(), u, u), sc);
            Quad(t->tex, t->w, t->h, Rect(0, 0, fb, fb), m, Rect(local.xMin(), local.yMax() - u, u, u), sc);
            Quad(t->tex, t->w, t->h, Rect(tw - fb, 0, fb, fb), m, Rect(local.xMax() - u, local.yMax() - u, u, u), sc);
            SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
            Quad(nullptr, 0, 0, {}, m, Rect::MinMax(local.xMin() + u, local.yMin(), local.xMax() - u, local.yMax()), sc);
            Quad(nullptr, 0, 0, {}, m, Rect::MinMax(local.xMin(), local.yMin() + u, local.xMin() + u, local.yMax() - u), sc);
            Quad(nullptr, 0, 0, {}, m, Rect::MinMax(local.xMax() - u, local.yMin() + u, local.xMax(), local.yMax() - u), sc);
            return;
        }
        Nine(t, b, b, b, b, m, local, u, u, u, u, sc);
    }

    void FillConvex(const Matrix2D& m, const Vector2* points, int count, Color c) override {
        SDL_Color sc = ToSdl(c);
        if (sc.a == 0 || count < 3) return;
        ++stats.drawCalls;
        std::vector<SDL_Vertex> v(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            v[i].position = ToScreen(m.Apply(points[i]));
            v[i].color = sc;
            v[i].tex_coord = SDL_FPoint{0, 0};
        }
        std::vector<int> idx;
        idx.reserve(static_cast<size_t>(count - 2) * 3);
        for (int i = 1; i + 1 < count; ++i) idx.insert(idx.end(), {0, i, i + 1});
        SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
        SDL_RenderGeometry(r, nullptr, v.data(), count, idx.data(), static_cast<int>(idx.size()));
    }

    void StrokeRect(const Matrix2D& m, Rect local, Color c, float width, float radius) override {
        SDL_Color sc = ToSdl(c);
        if (sc.a == 0 || width <= 0) return;
        float scale = ScaleOf(m);
        int rpx = std::max(0, static_cast<int>(std::lround(radius * scale)));
        rpx = std::min(rpx, static_cast<int>(std::min(local.width, local.height) * scale / 2));
        int wpx = std::max(1, static_cast<int>(std::lround(width * scale)));
        int b;
        TexEntry* t = ShapeTexture(rpx, wpx, &b);
        float u = b / scale;
        if (m.IsAxisAligned() && m.a > 0 && m.d > 0 && local.width > 2 * u && local.height > 2 * u) {
            // Corners from the ring texture, straight edges as solid strips, nothing inside.
            const float tw = static_cast<float>(t->w), th = static_cast<float>(t->h), fb = static_cast<float>(b);
            const float lw = wpx / scale;
            Quad(t->tex, t->w, t->h, Rect(0, th - fb, fb, fb), m, Rect(local.xMin(), local.yMin(), u, u), sc);
            Quad(t->tex, t->w, t->h, Rect(tw - fb, th - fb, fb, fb), m, Rect(local.xMax() - u, local.yMin(), u, u), sc);
            Quad(t->tex, t->w, t->h, Rect(0, 0, fb, fb), m, Rect(local.xMin(), local.yMax() - u, u, u), sc);
            Quad(t->tex, t->w, t->h, Rect(tw - fb, 0, fb, fb), m, Rect(local.xMax() - u, local.yMax() - u, u, u), sc);
            SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
            Quad(nullptr, 0, 0, {}, m, Rect::MinMax(local.xMin() + u, local.yMin(), local.xMax() - u, local.yMin() + lw), sc);
            Quad(nullptr, 0, 0, {}, m, Rect::MinMax(local.xMin() + u, local.yMax() - lw, local.xMax() - u, local.yMax()), sc);
            Quad(nullptr, 0, 0, {}, m, Rect::MinMax(local.xMin(), local.yMin() + u, local.xMin() + lw, local.yMax() - u), sc);
            Quad(nullptr, 0, 0, {}, m, Rect::MinMax(local.xMax() - lw, local.yMin() + u, local.xMax(), local.yMax() - u), sc);
            return;
        }
        Nine(t, b, b, b, b, m, local, u, u, u, u, sc);
    }

    void DrawSprite(const Matrix2D& m, Rect local, const Sprite& s, Rect uv, Color c) override {
        TexEntry* t = SpriteTexture(s);
        if (!t) return;
        Rect src(uv.x * t->w, (1 - uv.y - uv.height) * t->h, uv.width * t->w, uv.height * t->h);
        Quad(t->tex, t->w, t->h, src, m, local, ToSdl(c));
    }

    void DrawSliced(const Matrix2D& m, Rect local, const Sprite& s, SpriteBorder b, Color c, float unitsPerPixel) override {
        TexEntry* t = SpriteTexture(s);
        if (!t) return;
        Nine(t, b.left, b.bottom, b.right, b.top, m, local, b.left * unitsPerPixel, b.bottom * unitsPerPixel, b.right * unitsPerPixel,
             b.top * unitsPerPixel, ToSdl(c));
    }

    void DrawText(const Matrix2D& m, Rect local, const std::string& text, const TextSettings& ts, Color c) override {
        float scale = ScaleOf(m);
        if (scale <= 0) return;
        float wrapW = ts.wrap ? local.width : 0;
        std::string key;
        key.reserve(text.size() + 48);
        key += std::to_string(static_cast<int>(std::lround(ts.fontSize * scale * 4)));
        key += '|';
        key += std::to_string(static_cast<int>(std::lround(wrapW * scale)));
        key += '|';
        key += static_cast<char>('0' + static_cast<int>(ts.fontStyle));
        key += static_cast<char>('0' + static_cast<int>(ts.alignment) % 3);
        key += std::to_string(static_cast<int>(ts.lineSpacing * 100));
        key += '|';
        key += text;
        auto it = textTex.find(key);
        if (it == textTex.end()) {
            auto* surf = static_cast<SDL_Surface*>(Fonts::RenderText(text, ts, scale, wrapW));
            TexEntry e;
            if (surf) {
                e = TexEntry{Upload(surf), surf->w, surf->h, frame};
                SDL_FreeSurface(surf);
            }
            it = textTex.emplace(std::move(key), e).first;
        }
        TexEntry& e = it->second;
        e.lastUsed = frame;
        if (!e.tex) return;
        float tw = e.w / scale, th = e.h / scale;
        int row = static_cast<int>(ts.alignment) / 3, col = static_cast<int>(ts.alignment) % 3;
        float x = local.x;
        if (!ts.wrap || tw > local.width + 0.5f) x = col == 0 ? local.x : col == 1 ? local.center().x - tw / 2 : local.xMax() - tw;
        float y = row == 0 ? local.yMax() - th : row == 1 ? local.center().y - th / 2 : local.yMin();
        Rect dst(x, y, tw, th);
        if (m.IsAxisAligned()) {
            // Whole pixels keep glyphs sharp.
            Vector2 p = m.Apply(dst.position());
            Vector2 snapped{std::round(p.x), std::round(p.y)};
            Matrix2D mm = m;
            mm.tx += snapped.x - p.x;
            mm.ty += snapped.y - p.y;
            Quad(e.tex, e.w, e.h, Rect(0, 0, static_cast<float>(e.w), static_cast<float>(e.h)), mm, dst, ToSdl(c));
            return;
        }
        Quad(e.tex, e.w, e.h, Rect(0, 0, static_cast<float>(e.w), static_cast<float>(e.h)), m, dst, ToSdl(c));
    }

    void SetClip(const UiItem& it) {
        if (!it.clipped) {
            if (clipOn) SDL_RenderSetClipRect(r, nullptr);
            clipOn = false;
            return;
        }
        int x0 = static_cast<int>(std::floor(it.clip.xMin())), x1 = static_cast<int>(std::ceil(it.clip.xMax()));
        int y0 = h - static_cast<int>(std::ceil(it.clip.yMax())), y1 = h - static_cast<int>(std::floor(it.clip.yMin()));
        SDL_Rect cr{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
        if (clipOn && SDL_RectEquals(&cr, &clipRect)) return;
        clipRect = cr;
        clipOn = true;
        if (cr.w == 0 || cr.h == 0) cr = SDL_Rect{-10, -10, 1, 1};
        SDL_RenderSetClipRect(r, &cr);
    }

    void Evict() {
        auto sweep = [&](auto& map) {
            for (auto it = map.begin(); it != map.end();) {
                if (frame - it->second.lastUsed > 300) {
                    if (it->second.tex) SDL_DestroyTexture(it->second.tex);
                    it = map.erase(it);
                } else {
                    ++it;
                }
            }
        };
        sweep(spriteTex);
        sweep(textTex);
    }

    void Draw(Color clear) {
        ++frame;
        stats = {};
        SDL_GetRendererOutputSize(r, &w, &h);
        Screen::SetSize(w, h);
        Color bg = clear;
        if (Camera* cam = Camera::main()) bg = cam->backgroundColor;
        SDL_RenderSetClipRect(r, nullptr);
        clipOn = false;
        SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
        SDL_Color b = ToSdl(bg);
        SDL_SetRenderDrawColor(r, b.r, b.g, b.b, 255);
        SDL_RenderClear(r);
        SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
        UiTree::Collect(items);
        for (const UiItem& it : items) {
            if (!it.visible || !it.drawGraphic || it.alpha <= 0) continue;
            ++stats.items;
            SetClip(it);
            const Matrix2D& m = it.rt->localToWorld();
            Rect rect = it.rt->rect();
            GameObject* go = it.rt->gameObject();
            if (auto* sh = go->GetComponent<Shadow>(); sh && sh->enabled()) {
                Matrix2D sm = m;
                Vector2 off = m.ApplyVector(sh->effectDistance);
                sm.tx += off.x;
                sm.ty += off.y;
                float radius = 0;
                if (auto* img = dynamic_cast<Image*>(it.graphic)) radius = img->cornerRadius;
                Color sc = sh->effectColor;
                sc.a *= it.alpha * it.graphic->color().a;
                FillRect(sm, rect, sc, radius);
            }
            it.graphic->Draw(*this, m, rect, it.alpha);
            if (auto* ol = go->GetComponent<Outline>(); ol && ol->enabled()) {
                float radius = 0;
                if (auto* img = dynamic_cast<Image*>(it.graphic)) radius = img->cornerRadius;
                Color oc = ol->effectColor;
                oc.a *= it.alpha;
                StrokeRect(m, rect, oc, ol->width, radius);
            }
        }
        SDL_RenderSetClipRect(r, nullptr);
        clipOn = false;
        if (frame % 120 == 0) Evict();
        stats.textures = spriteTex.size() + textTex.size() + shapeTex.size();
    }
};

Renderer::Renderer() : _impl(std::make_unique<Impl>()) {}

Renderer::~Renderer() {
    SetAutoRender(false);
    if (g_main == this) g_main = nullptr;
}

Renderer* Renderer::Main() { return g_main; }

std::unique_ptr<Renderer> Renderer::CreateOffscreen(int width, int height, std::string* error) {
    std::unique_ptr<Renderer> rd(new Renderer());
    auto& im = *rd->_impl;
    im.target = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    im.r = im.target ? SDL_CreateSoftwareRenderer(im.target) : nullptr;
    if (!im.r) {
        if (error) *error = std::string("cannot create an offscreen renderer: ") + SDL_GetError();
        return nullptr;
    }
    im.w = width;
    im.h = height;
    Screen::SetSize(width, height);
    Fonts::Init();
    g_main = rd.get();
    return rd;
}

std::unique_ptr<Renderer> Renderer::CreateWindowed(const std::string& title, int width, int height, bool hidden, bool software,
                                                   std::string* error) {
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (error) *error = std::string("cannot start SDL video: ") + SDL_GetError();
        return nullptr;
    }
    std::unique_ptr<Renderer> rd(new Renderer());
    auto& im = *rd->_impl;
    im.window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                 (hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN) | SDL_WINDOW_RESIZABLE);
    if (im.window) im.r = SDL_CreateRenderer(im.window, -1, software ? SDL_RENDERER_SOFTWARE : 0);
    if (im.window && !im.r) im.r = SDL_CreateRenderer(im.window, -1, SDL_RENDERER_SOFTWARE);
    if (!im.r) {
        if (error) *error = std::string("cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
    SDL_GetRendererOutputSize(im.r, &im.w, &im.h);
    Screen::SetSize(im.w, im.h);
    Fonts::Init();
    g_main = rd.get();
    return rd;
}

int Renderer::width() const { return _impl->w; }
int Renderer::height() const { return _impl->h; }
Renderer::Stats Renderer::lastStats() const { return _impl->stats; }

void Renderer::Render() { _impl->Draw(clearColor); }

void Renderer::Present() {
    if (_impl->window) SDL_RenderPresent(_impl->r);
}

void Renderer::SetAutoRender(bool on, bool present) {
    auto& loop = FrameLoop::Main();
    if (_impl->hook) loop.RemoveHook(_impl->hook);
    _impl->hook = 0;
    if (on)
        _impl->hook = loop.AddHook(LoopPhase::EndOfFrame, [this, present] {
            Render();
            if (present) Present();
        });
}

bool Renderer::Screenshot(const std::string& path, std::string* error) {
    auto& im = *_impl;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, im.w, im.h, 32, SDL_PIXELFORMAT_ARGB8888);
    bool ok = s && SDL_RenderReadPixels(im.r, nullptr, SDL_PIXELFORMAT_ARGB8888, s->pixels, s->pitch) == 0;
    if (ok) {
        // Opaque picture: the surface keeps the alpha of the last blend.
        for (int y = 0; y < s->h; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch);
            for (int x = 0; x < s->w; ++x) row[x] |= 0xFF000000u;
        }
        std::error_code ec;
        auto parent = std::filesystem::path(path).parent_path();
        if (!parent.empty()) std::filesystem::create_directories(parent, ec);
        ok = IMG_SavePNG(s, path.c_str()) == 0;
    }
    if (!ok && error) *error = std::string("cannot write the screenshot ") + path + ": " + SDL_GetError();
    if (s) SDL_FreeSurface(s);
    return ok;
}

Color Renderer::ReadPixel(int x, int y) {
    auto& im = *_impl;
    if (x < 0 || y < 0 || x >= im.w || y >= im.h) return Color(0, 0, 0, 0);
    uint32_t p = 0;
    SDL_Rect rc{x, y, 1, 1};
    if (SDL_RenderReadPixels(im.r, &rc, SDL_PIXELFORMAT_ARGB8888, &p, 4) != 0) return Color(0, 0, 0, 0);
    return Color(((p >> 16) & 0xFF) / 255.f, ((p >> 8) & 0xFF) / 255.f, (p & 0xFF) / 255.f, 1);
}

bool Screenshot(const std::string& path, std::string* error) {
    Renderer* r = Renderer::Main();
    if (!r) {
        if (error) *error = "no renderer";
        return false;
    }
    return r->Screenshot(path, error);
}

}  // namespace engine
