#include "platform/engine/render/Renderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <limits>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/engine/core/Console.h"
#include "platform/engine/render/DrawContext.h"
#include "platform/engine/render/Fonts.h"
#include "platform/engine/render/RenderCache.h"
#include "platform/engine/render/RenderLayer.h"
#include "platform/engine/render/RenderLimits.h"
#include "platform/engine/render/Screen.h"
#include "platform/engine/render/Sprite.h"
#include "platform/engine/time/FrameLoop.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/LayoutGroup.h"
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
    SDL_Texture* back = nullptr;    // window: the frame is kept here between frames
    int w = 0, h = 0;
    int64_t frame = 0;
    uint64_t hook = 0;
    uint64_t id = 0;
    bool unpresented = false;
    Stats stats;
    Options options;
    std::unordered_map<uint64_t, TexEntry> spriteTex;
    std::unordered_map<std::string, TexEntry> textTex;
    std::unordered_map<uint64_t, TexEntry> shapeTex;  // rounded fills and rings by size
    bool clipOn = false;
    SDL_Rect clipRect{};

    // ---- where drawing goes: the screen, a cache texture or a layer ----
    // World point (x, y) lands on target pixel (x - viewX, viewTop - y).
    float viewX = 0, viewTop = 0;
    int viewW = 0, viewH = 0;
    struct View {
        SDL_Texture* tex;
        float x, top;
        int w, h;
    };
    std::vector<View> views;
    std::vector<SDL_Texture*> scratch;  // one build target per nesting depth
    std::vector<int> scratchSize;

    // Area being redrawn this frame, world pixels (whole screen when not partial).
    bool limitOn = false;
    Rect limit;

    // ---- cached subtrees and layers ----
    struct Cached {
        WeakRef<Component> owner;
        SDL_Texture* tex = nullptr;
        int tw = 0, th = 0;
        bool opaque = false;
        int64_t lastUsed = 0;
        // What the texture shows.
        uint64_t version = 0;
        Rect rect;
        float a = 0, b = 0, c = 0, d = 0, fx = 0, fy = 0, alpha = -1;
        int visibleMask = 0;
        float tx = 0, ty = 0;   // layers: full position
        Rect area;              // layers: world pixels covered
        float relX = 0, relY = 0;  // caches: texture corner minus the element's origin
        // Layers: the element's own version and its children as built, to tell a scroll (every
        // child moved by the same whole pixels, nothing else changed) from other changes.
        uint64_t selfVersion = 0;
        struct Child {
            GameObject* go;
            uint64_t version;
            bool active;
            float a, b, c, d, tx, ty;
        };
        std::vector<Child> children;
        std::vector<Rect> dirty;  // layers: areas vacated since built (world pixels)
        SDL_Texture* spare = nullptr;  // the other texture of a scrolled layer
        bool isLayer = false;
        float lastTx = 0, lastTy = 0;  // where it was copied last
        bool approximate = false;      // copied at a rounded offset while moving
        bool split = false;            // caches: nested cache boundaries left out, drawn on top
        // Split caches: the nested boundaries in drawing order, while the subtree's draw version
        // holds and nothing between changes opacity or clipping (else walked each time).
        std::vector<GameObject*> nested;
        uint64_t nestedVersion = 0;
        bool nestedInLayer = false, nestedListed = false;
        // Out of view (OwnPartOutOfView) as last worked out, and for what.
        bool outOfView = false;
        uint64_t outVersion = 0;
        Rect outArea;
        float outM[6] = {};
    };
    std::unordered_map<uint64_t, Cached> cached;
    std::vector<WeakRef<RenderCache>> approximate;
    // Areas where removed subtrees were drawn, for the next frame's changed areas; the layers
    // keep their own (a layer not drawn this frame still has them when it next is).
    std::vector<Rect> vacated;
    static inline std::vector<Impl*> live;  // for the hook
    // A subtree leaves where it was drawn: the renderer that drew it last redraws that area.
    static void OnVacated(GameObject* go) {
        auto* rt = RectTransform::Of(go);
        if (!rt) return;
        const auto& rec = rt->drawRecord;
        if (rec.frame < 0) return;
        for (Impl* im : live)
            if (im->id == rec.owner) im->Vacate(rec.world);
    }
    std::vector<uint64_t> layerSlots;
    void Vacate(const Rect& r) {
        if (IsEmpty(r)) return;
        vacated.push_back(r);
        for (size_t i = 0; i < layerSlots.size();) {
            auto it = cached.find(layerSlots[i]);
            if (it == cached.end() || !it->second.isLayer) {
                layerSlots[i] = layerSlots.back();
                layerSlots.pop_back();
                continue;
            }
            auto& d = it->second.dirty;
            if (d.size() >= 32) {  // many: one area holding them all
                Rect u = r;
                for (const Rect& x : d) u = Union(u, x);
                d.assign(1, u);
            } else {
                d.push_back(r);
            }
            ++i;
        }
    }

    struct Deferred {
        WeakRef<RenderCache> cache;
        WeakRef<RenderLayer> layer;  // the layer it was drawn into, if any
    };
    std::vector<Deferred> deferred;  // over the build budget last frame
    std::vector<RenderLayer*> building;  // layers being built, innermost last
    double buildMsThisFrame = 0;  // spent building caches (not walking or copying)
    int buildsThisFrame = 0;
    int buildDepth = 0;
    bool skipNested = false;  // building a split cache: nested cache boundaries are left out
    uint64_t nextSlot = 1;
    size_t cachedPixels = 0;  // all cache and layer textures
    size_t layerPixels = 0;   // of which layers
    void Count(const Cached& e, size_t px, bool add) {
        cachedPixels = add ? cachedPixels + px : cachedPixels - px;
        if (e.isLayer) layerPixels = add ? layerPixels + px : layerPixels - px;
    }

    // ---- what the last drawn frame showed ----
    uint64_t lastSeq = 0;
    std::vector<std::tuple<Canvas*, int, float, int, uint64_t>> lastCanvases;
    Color lastBg{-1, -1, -1, -1};
    int lastW = -1, lastH = -1;
    bool drewOnce = false;

    // A window uncovered or resized by the system shows the kept frame again at the next Present.
    static int OnWindowEvent(void* self, SDL_Event* ev) {
        auto* im = static_cast<Impl*>(self);
        if (ev->type == SDL_WINDOWEVENT && im->window && ev->window.windowID == SDL_GetWindowID(im->window) &&
            (ev->window.event == SDL_WINDOWEVENT_EXPOSED || ev->window.event == SDL_WINDOWEVENT_SHOWN ||
             ev->window.event == SDL_WINDOWEVENT_RESTORED))
            im->unpresented = true;
        return 0;
    }

    ~Impl() override {
        if (window) SDL_DelEventWatch(&Impl::OnWindowEvent, this);
        for (auto* m : {&spriteTex, &shapeTex})
            for (auto& [k, e] : *m) SDL_DestroyTexture(e.tex);
        for (auto& [k, e] : textTex)
            if (e.tex) SDL_DestroyTexture(e.tex);
        for (auto& [k, e] : cached) {
            if (e.tex) SDL_DestroyTexture(e.tex);
            if (e.spare) SDL_DestroyTexture(e.spare);
        }
        for (auto* t : scratch)
            if (t) SDL_DestroyTexture(t);
        if (back) SDL_DestroyTexture(back);
        if (r) SDL_DestroyRenderer(r);
        if (target) SDL_FreeSurface(target);
        if (window) SDL_DestroyWindow(window);
    }

    // ---- coordinates: world y-up to target y-down ----
    SDL_FPoint ToScreen(Vector2 p) const { return SDL_FPoint{p.x - viewX, viewTop - p.y}; }

    void Quad(SDL_Texture* tex, int tw, int th, Rect src /*tex px, y down*/, const Matrix2D& m, Rect local, SDL_Color c) {
        ++stats.drawCalls;
        if (m.IsAxisAligned() && m.a > 0 && m.d > 0) {
            Vector2 p0 = m.Apply({local.xMin(), local.yMin()}), p1 = m.Apply({local.xMax(), local.yMax()});
            // Edges on whole pixels, so that pieces of one shape meet without seams.
            float x0 = std::round(p0.x), x1 = std::round(p1.x), y0 = std::round(p0.y), y1 = std::round(p1.y);
            SDL_FRect dst{x0 - viewX, viewTop - y1, x1 - x0, y1 - y0};
            if (dst.w <= 0 || dst.h <= 0) return;
            if (!tex) {
                SDL_SetRenderDrawColor(r, c.r, c.g, c.b, c.a);
                // Opaque: a plain write (the software renderer blends pixel by pixel).
                if (c.a == 255) SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
                SDL_RenderFillRectF(r, &dst);
                if (c.a == 255) SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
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

    // White rounded shape of sw x sh pixels with corner radius `radius`: a fill (width 0) or a
    // ring `width` pixels wide. Without a size (sw = 0) it is a 2*b+2 square for nine slices.
    TexEntry* ShapeTexture(int radius, int width, int* border, int sw = 0, int sh = 0) {
        int b = std::max({radius, width, 1});
        *border = b;
        uint64_t key = (static_cast<uint64_t>(radius) << 48) | (static_cast<uint64_t>(width & 0xFFFF) << 32) |
                       (static_cast<uint64_t>(sw & 0xFFFF) << 16) | static_cast<uint64_t>(sh & 0xFFFF);
        auto it = shapeTex.find(key);
        if (it == shapeTex.end()) {
            if (shapeTex.size() >= RenderLimits::MAX_SHAPE_TEXTURES) EvictOldest(shapeTex);
            int W = sw ? sw : 2 * b + 2, H = sw ? sh : 2 * b + 2;
            SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, W, H, 32, SDL_PIXELFORMAT_ARGB8888);
            for (int y = 0; y < H; ++y) {
                auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch);
                for (int x = 0; x < W; ++x) {
                    float d = RoundedSdf(x + 0.5f, y + 0.5f, static_cast<float>(W), static_cast<float>(H), static_cast<float>(radius));
                    float a = std::clamp(0.5f - d, 0.f, 1.f);
                    if (width > 0) a *= std::clamp(0.5f + d + static_cast<float>(width), 0.f, 1.f);
                    row[x] = (static_cast<uint32_t>(std::lround(a * 255)) << 24) | 0xFFFFFF;
                }
            }
            TexEntry e{Upload(s), W, H, frame};
            SDL_FreeSurface(s);
            it = shapeTex.emplace(key, e).first;
        }
        it->second.lastUsed = frame;
        return &it->second;
    }

    template <typename Map>
    static void EvictOldest(Map& map) {
        // Drops the least recently used quarter.
        std::vector<std::pair<int64_t, typename Map::key_type>> order;
        order.reserve(map.size());
        for (auto& [k, e] : map) order.emplace_back(e.lastUsed, k);
        std::sort(order.begin(), order.end(), [](auto& x, auto& y) { return x.first < y.first; });
        for (size_t i = 0; i < std::max<size_t>(1, order.size() / 4); ++i) {
            auto it = map.find(order[i].second);
            if (it->second.tex) SDL_DestroyTexture(it->second.tex);
            map.erase(it);
        }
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

    // A rounded shape at its pixel size from one texture, in one copy; false when too large.
    bool WholeShape(const Matrix2D& m, Rect local, int rpx, int wpx, SDL_Color sc) {
        if (!(m.IsAxisAligned() && m.a > 0 && m.d > 0)) return false;
        Vector2 p0 = m.Apply({local.xMin(), local.yMin()}), p1 = m.Apply({local.xMax(), local.yMax()});
        int x0 = static_cast<int>(std::round(p0.x)), x1 = static_cast<int>(std::round(p1.x));
        int y0 = static_cast<int>(std::round(p0.y)), y1 = static_cast<int>(std::round(p1.y));
        int pw = x1 - x0, ph = y1 - y0;
        if (pw <= 0 || ph <= 0) return true;
        if (pw > RenderLimits::MAX_SHAPE_SIDE || ph > RenderLimits::MAX_SHAPE_SIDE) return false;
        rpx = std::min(rpx, std::min(pw, ph) / 2);
        int b;
        TexEntry* t = ShapeTexture(rpx, wpx, &b, pw, ph);
        if (!t->tex) return false;
        ++stats.drawCalls;
        SDL_Rect dst{x0 - static_cast<int>(viewX), static_cast<int>(viewTop) - y1, pw, ph};
        SDL_SetTextureColorMod(t->tex, sc.r, sc.g, sc.b);
        SDL_SetTextureAlphaMod(t->tex, sc.a);
        SDL_RenderCopy(r, t->tex, nullptr, &dst);
        return true;
    }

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
        if (WholeShape(m, local, rpx, 0, sc)) return;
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

    // A convex polygon as one horizontal span per pixel row (a pixel is in when its centre is),
    // sent as one batch of rectangles: the software renderer fills rectangles row by row at
    // memory speed, far faster than it rasterises triangles, and no pixel is drawn twice.
    void FillConvex(const Matrix2D& m, const Vector2* points, int count, Color c) override {
        SDL_Color sc = ToSdl(c);
        if (sc.a == 0 || count < 3) return;
        ++stats.drawCalls;
        constexpr int SMALL = 16;
        SDL_FPoint small[SMALL];
        std::vector<SDL_FPoint> big;
        SDL_FPoint* v = small;
        if (count > SMALL) {
            big.resize(static_cast<size_t>(count));
            v = big.data();
        }
        float minY = std::numeric_limits<float>::max(), maxY = -minY;
        for (int i = 0; i < count; ++i) {
            v[i] = ToScreen(m.Apply(points[i]));
            minY = std::min(minY, v[i].y);
            maxY = std::max(maxY, v[i].y);
        }
        const int row0 = std::max(0, static_cast<int>(std::ceil(minY - 0.5f)));
        const int row1 = std::min(viewH, static_cast<int>(std::ceil(maxY - 0.5f)));
        if (row1 <= row0) return;
        spans.clear();
        for (int y = row0; y < row1; ++y) {
            const float yc = static_cast<float>(y) + 0.5f;
            float xl = std::numeric_limits<float>::max(), xr = -xl;
            for (int i = 0, j = count - 1; i < count; j = i++) {
                const SDL_FPoint& a = v[j];
                const SDL_FPoint& b = v[i];
                if ((a.y <= yc) == (b.y <= yc)) continue;  // the row does not cross this edge
                const float x = a.x + (yc - a.y) * (b.x - a.x) / (b.y - a.y);
                xl = std::min(xl, x);
                xr = std::max(xr, x);
            }
            if (xr < xl) continue;
            const int x0 = std::max(0, static_cast<int>(std::ceil(xl - 0.5f)));
            const int x1 = std::min(viewW, static_cast<int>(std::ceil(xr - 0.5f)));
            if (x1 > x0) spans.push_back(SDL_Rect{x0, y, x1 - x0, 1});
        }
        if (spans.empty()) return;
        SDL_SetRenderDrawColor(r, sc.r, sc.g, sc.b, sc.a);
        // An opaque fill blends to its own colour: unblended it is a plain write.
        SDL_SetRenderDrawBlendMode(r, sc.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_RenderFillRects(r, spans.data(), static_cast<int>(spans.size()));
    }
    std::vector<SDL_Rect> spans;  // FillConvex's rows, kept for their storage

    void StrokeRect(const Matrix2D& m, Rect local, Color c, float width, float radius) override {
        SDL_Color sc = ToSdl(c);
        if (sc.a == 0 || width <= 0) return;
        float scale = ScaleOf(m);
        int rpx = std::max(0, static_cast<int>(std::lround(radius * scale)));
        rpx = std::min(rpx, static_cast<int>(std::min(local.width, local.height) * scale / 2));
        int wpx = std::max(1, static_cast<int>(std::lround(width * scale)));
        if (WholeShape(m, local, rpx, wpx, sc)) return;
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
            if (textTex.size() >= RenderLimits::MAX_TEXT_TEXTURES) EvictOldest(textTex);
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

    // ---- clipping: masks above the element, and the area redrawn this frame ----
    void ApplyClip(bool clipped, Rect clip) {
        if (limitOn) {
            clip = clipped ? clip.Intersect(limit) : limit;
            clipped = true;
        }
        if (!clipped) {
            if (clipOn) SDL_RenderSetClipRect(r, nullptr);
            clipOn = false;
            return;
        }
        int x0 = static_cast<int>(std::floor(clip.xMin())) - static_cast<int>(viewX);
        int x1 = static_cast<int>(std::ceil(clip.xMax())) - static_cast<int>(viewX);
        int y0 = static_cast<int>(viewTop) - static_cast<int>(std::ceil(clip.yMax()));
        int y1 = static_cast<int>(viewTop) - static_cast<int>(std::floor(clip.yMin()));
        SDL_Rect cr{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
        if (clipOn && SDL_RectEquals(&cr, &clipRect)) return;
        clipRect = cr;
        clipOn = true;
        if (cr.w == 0 || cr.h == 0) cr = SDL_Rect{-10, -10, 1, 1};
        SDL_RenderSetClipRect(r, &cr);
    }

    void PushView(SDL_Texture* tex, float x, float top, int vw, int vh) {
        views.push_back(View{tex, x, top, vw, vh});
        SetView(views.back());
    }
    void PopView() {
        views.pop_back();
        SetView(views.back());
    }
    void SetView(const View& v) {
        SDL_SetRenderTarget(r, v.tex);
        viewX = v.x;
        viewTop = v.top;
        viewW = v.w;
        viewH = v.h;
        SDL_RenderSetClipRect(r, nullptr);
        clipOn = false;
    }
    Rect ViewRect() const { return Rect(viewX, viewTop - static_cast<float>(viewH), static_cast<float>(viewW), static_cast<float>(viewH)); }

    // ---- bounds ----
    static bool IsEmpty(const Rect& b) { return b.width < 0; }
    static Rect Union(const Rect& a, const Rect& b) {
        if (IsEmpty(a)) return b;
        if (IsEmpty(b)) return a;
        return Rect::MinMax(std::min(a.xMin(), b.xMin()), std::min(a.yMin(), b.yMin()), std::max(a.xMax(), b.xMax()),
                            std::max(a.yMax(), b.yMax()));
    }
    static bool Overlaps(const Rect& a, const Rect& b) {
        return !IsEmpty(a) && a.xMin() < b.xMax() && b.xMin() < a.xMax() && a.yMin() < b.yMax() && b.yMin() < a.yMax();
    }

    Rect LocalBounds(GameObject* go, RectTransform* rt) { return UiTree::SubtreeLocalBounds(go, rt); }

    // World pixels the subtree may cover (one pixel of margin for edges).
    Rect WorldBounds(GameObject* go, RectTransform* rt) { return UiTree::SubtreeWorldBounds(go, rt); }

    // ---- the walk ----
    struct WalkState {
        float alpha = 1;
        bool clipped = false;
        Rect clip;
        int mask = 0;
    };

    struct Parts {
        RectTransform* rt = nullptr;
        CanvasGroup* group = nullptr;
        Canvas* canvas = nullptr;
        bool masks = false, showMaskGraphic = true;
        Shadow* shadow = nullptr;
        Outline* outline = nullptr;
        RenderCache* cache = nullptr;
        RenderLayer* layer = nullptr;
        Graphic* graphics[4] = {};
        int graphicCount = 0;
    };

    static void Scan(GameObject* go, Parts& p) {
        for (auto& sp : go->components()) {
            Component* c = sp.get();
            if (c->IsDestroyed()) continue;
            if (auto* g = GameObject::As<Graphic>(c)) {
                if (g->enabled() && p.graphicCount < 4) p.graphics[p.graphicCount++] = g;
            } else if (auto* r = GameObject::As<RectTransform>(c)) {
                p.rt = r;
            } else if (auto* cg = GameObject::As<CanvasGroup>(c)) {
                if (cg->enabled()) p.group = cg;
            } else if (auto* cv = GameObject::As<Canvas>(c)) {
                if (cv->enabled()) p.canvas = cv;
            } else if (auto* m = GameObject::As<RectMask2D>(c)) {
                p.masks = p.masks || m->enabled();
            } else if (auto* mk = GameObject::As<Mask>(c)) {
                if (mk->enabled()) {
                    p.masks = true;
                    p.showMaskGraphic = mk->showMaskGraphic;
                }
            } else if (auto* sh = GameObject::As<Shadow>(c)) {
                if (sh->enabled()) p.shadow = sh;
            } else if (auto* ol = GameObject::As<Outline>(c)) {
                if (ol->enabled()) p.outline = ol;
            } else if (auto* rc = GameObject::As<RenderCache>(c)) {
                if (rc->enabled()) p.cache = rc;
            } else if (auto* rl = GameObject::As<RenderLayer>(c)) {
                if (rl->enabled()) p.layer = rl;
            }
        }
    }

    void DrawGraphics(GameObject* go, const Parts& p, const WalkState& st) {
        if (!((st.mask >> go->layer()) & 1) || !p.showMaskGraphic || st.alpha <= 0) return;
        const Matrix2D& m = p.rt->localToWorld();
        Rect rect = p.rt->rect();
        for (int i = 0; i < p.graphicCount; ++i) {
            Graphic* g = p.graphics[i];
            ++stats.items;
            ApplyClip(st.clipped, st.clip);
            float radius = 0;
            if (auto* img = GameObject::As<Image>(g)) radius = img->cornerRadius;
            if (p.shadow) {
                Matrix2D sm = m;
                Vector2 off = m.ApplyVector(p.shadow->effectDistance);
                sm.tx += off.x;
                sm.ty += off.y;
                Color sc = p.shadow->effectColor;
                sc.a *= st.alpha * g->color().a;
                FillRect(sm, rect, sc, radius);
            }
            g->Draw(*this, m, rect, st.alpha);
            if (p.outline) {
                Color oc = p.outline->effectColor;
                oc.a *= st.alpha;
                StrokeRect(m, rect, oc, p.outline->width, radius);
            }
        }
    }

    // Draws one element and its subtree. `self` skips the element's own cache or layer (the
    // texture being built is that one); `inLayer` leaves out subtrees excluded from a layer.
    void Visit(GameObject* go, WalkState st, bool isStart, bool self, bool inLayer) {
        if (!go->activeInHierarchy()) return;
        if (inLayer && go->drawExcluded() && !self) return;
        Parts p;
        Scan(go, p);
        if (!isStart && p.canvas && p.canvas->overrideSorting) return;
        if (p.group) st.alpha = p.group->ignoreParentGroups ? p.group->alpha : st.alpha * p.group->alpha;
        if (!p.rt) {
            for (size_t i = 0; i < go->childCount(); ++i) Visit(go->GetChild(i), st, false, false, inLayer);
            return;
        }
        const Rect wb = WorldBounds(go, p.rt);
        Record(go, p.rt, wb);
        if (options.culling) {
            Rect area = ViewRect();
            if (st.clipped) area = area.Intersect(st.clip);
            if (limitOn) area = area.Intersect(limit);
            if (!Overlaps(wb, area)) {
                ++stats.culled;
                return;
            }
        }
        if (!self && p.layer && options.layers && DrawLayer(go, p, st)) return;
        if (!self && p.cache && options.caches) {
            if (skipNested) return;  // drawn on top of the texture being built, from its own cache
            if (DrawCached(go, p, st, inLayer)) return;
        }
        DrawGraphics(go, p, st);
        if (p.masks) {
            Rect wr = p.rt->worldRect();
            st.clip = st.clipped ? st.clip.Intersect(wr) : wr;
            st.clipped = true;
        }
        const bool childInLayer = inLayer || (self && p.layer);
        for (size_t i = 0; i < go->childCount(); ++i) Visit(go->GetChild(i), st, false, false, childInLayer);
    }

    // Remembers what the element looked like when drawn (for the next frame's changed area).
    void Record(GameObject* go, RectTransform* rt, const Rect& wb) {
        auto& rec = rt->drawRecord;
        rec.owner = id;
        rec.frame = frame;
        rec.drawVersion = go->drawVersion();
        rec.selfVersion = go->selfDrawVersion();
        rec.layerVersion = go->layerVersion();
        rec.rtVersion = rt->version();
        rec.world = wb;
    }

    // ---- building textures ----
    SDL_Texture* Scratch(size_t depth, int tw, int th) {
        if (scratch.size() <= depth) {
            scratch.resize(depth + 1, nullptr);
            scratchSize.resize(2 * (depth + 1), 0);
        }
        int& sw = scratchSize[2 * depth];
        int& sh = scratchSize[2 * depth + 1];
        if (!scratch[depth] || sw < tw || sh < th) {
            if (scratch[depth]) SDL_DestroyTexture(scratch[depth]);
            sw = std::max(sw, tw);
            sh = std::max(sh, th);
            scratch[depth] = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, sw, sh);
            if (scratch[depth]) SDL_SetTextureBlendMode(scratch[depth], SDL_BLENDMODE_NONE);
        }
        return scratch[depth];
    }

    // Colours drawn on a transparent target carry their coverage; divided by it, a blended copy
    // gives what drawing directly gives.
    static void Unpremultiply(std::vector<uint32_t>& px) {
        for (uint32_t& q : px) {
            uint32_t a = q >> 24;
            if (a == 0 || a == 255) continue;
            auto un = [a](uint32_t ch) { return std::min<uint32_t>(255, (ch * 255 + a / 2) / a); };
            q = (a << 24) | (un((q >> 16) & 0xFF) << 16) | (un((q >> 8) & 0xFF) << 8) | un(q & 0xFF);
        }
    }

    // Draws the element's subtree into a texture covering world pixels [x0, x1) x [y0, y1).
    // Opaque: drawn on a copy target as it is. Otherwise on a transparent target, read back
    // with colours divided by coverage, so that a blended copy gives what direct drawing gives.
    bool Build(Cached& e, GameObject* go, const WalkState& st, int x0, int y0, int x1, int y1, bool opaque, bool layerMode) {
        const int tw = x1 - x0, th = y1 - y0;
        if (tw <= 0 || th <= 0) return false;
        if (e.tex && (e.tw != tw || e.th != th || e.opaque != opaque)) {
            SDL_DestroyTexture(e.tex);
            e.tex = nullptr;
            if (e.spare) Count(e, static_cast<size_t>(e.tw) * e.th, false);
            if (e.spare) SDL_DestroyTexture(e.spare);
            e.spare = nullptr;
            Count(e, static_cast<size_t>(e.tw) * e.th, false);
            e.tw = e.th = 0;
        }
        SDL_Texture* into = nullptr;
        if (opaque) {
            if (!e.tex) e.tex = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, tw, th);
            if (!e.tex) return false;
            SDL_SetTextureBlendMode(e.tex, SDL_BLENDMODE_NONE);
            into = e.tex;
        } else {
            into = Scratch(views.size() - 1, tw, th);
            if (!into) return false;
        }
        const bool wasLimit = limitOn;
        limitOn = false;
        PushView(into, static_cast<float>(x0), static_cast<float>(y1), tw, th);
        SDL_Rect all{0, 0, tw, th};
        SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(r, 0, 0, 0, 0);
        SDL_RenderFillRect(r, &all);
        SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
        WalkState inner = st;
        inner.clipped = false;
        Visit(go, inner, false, true, layerMode);
        bool ok = true;
        if (!opaque) {
            std::vector<uint32_t> px(static_cast<size_t>(tw) * th);
            ok = SDL_RenderReadPixels(r, &all, SDL_PIXELFORMAT_ARGB8888, px.data(), tw * 4) == 0;
            if (ok) {
                Unpremultiply(px);
                if (!e.tex) e.tex = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, tw, th);
                ok = e.tex && SDL_UpdateTexture(e.tex, nullptr, px.data(), tw * 4) == 0;
                if (e.tex) SDL_SetTextureBlendMode(e.tex, SDL_BLENDMODE_BLEND);
            }
        }
        PopView();
        limitOn = wasLimit;
        if (e.tex && e.tw == 0) {
            Count(e, static_cast<size_t>(tw) * th, true);
            e.tw = tw;
            e.th = th;
        }
        if (!ok) return false;
        e.tw = tw;
        e.th = th;
        e.opaque = opaque;
        return true;
    }

    Cached& Slot(uint64_t& slot, Component* owner) {
        if (slot) {
            auto it = cached.find(slot);
            if (it != cached.end() && it->second.owner.get() == owner) return it->second;
        }
        slot = nextSlot++;
        Cached& e = cached[slot];
        e.owner = WeakRef<Component>(owner);
        return e;
    }

    void Copy(Cached& e, float x, float y, const WalkState& st) {
        ApplyClip(st.clipped, st.clip);
        ++stats.drawCalls;
        SDL_Rect dst{static_cast<int>(std::lround(x)) - static_cast<int>(viewX),
                     static_cast<int>(viewTop) - static_cast<int>(std::lround(y)) - e.th, e.tw, e.th};
        SDL_SetTextureColorMod(e.tex, 255, 255, 255);
        SDL_SetTextureAlphaMod(e.tex, 255);
        SDL_RenderCopy(r, e.tex, nullptr, &dst);
    }

    bool DrawCached(GameObject* go, const Parts& p, const WalkState& st, bool inLayer) {
        const Matrix2D& m = p.rt->localToWorld();
        Cached& e = Slot(p.cache->slot, p.cache);
        e.lastUsed = frame;
        const float fx = m.tx - std::floor(m.tx), fy = m.ty - std::floor(m.ty);
        Rect rect = p.rt->rect();
        const bool same = e.tex && e.version == go->drawVersion() && e.rect == rect && e.a == m.a && e.b == m.b && e.c == m.c &&
                          e.d == m.d && e.alpha == st.alpha && e.visibleMask == st.mask;
        // In motion at another sub-pixel offset (a stack under the finger): the texture is copied
        // to the nearest whole pixel; once the element rests it is drawn again exactly.
        const bool moving = same && (e.fx != fx || e.fy != fy) && (m.tx != e.lastTx || m.ty != e.lastTy);
        if (moving && !e.approximate) {
            e.approximate = true;
            approximate.emplace_back(p.cache);
        }
        const bool fresh = same && (moving || (e.fx == fx && e.fy == fy));
        if (!fresh && OwnPartOutOfView(e, go, p, st, m)) {
            // Only what is nested in it shows (the blocks above the view, in a stack whose lower
            // part is in view): its own picture waits until it is in view itself.
            DrawNestedOf(e, go, p, st, inLayer);
            return true;
        }
        if (!fresh && OverBudget()) {
            DrawDeferred(go, p, st, e, m, inLayer);
            return true;
        }
        if (!fresh) {
            ++buildsThisFrame;
            Rect wb = WorldBounds(go, p.rt);
            if (IsEmpty(wb)) return true;
            int x0 = static_cast<int>(std::floor(wb.xMin())), y0 = static_cast<int>(std::floor(wb.yMin()));
            int x1 = static_cast<int>(std::ceil(wb.xMax())), y1 = static_cast<int>(std::ceil(wb.yMax()));
            // A subtree with cache boundaries inside (a stack: each block holds the blocks after
            // it) keeps only what it draws outside them; they are copied on top from their own
            // textures, so no pixel is held twice. Only when nothing drawn after a nested
            // boundary overlaps it (a running block's ring over the next block): the nested
            // caches on top then show the same picture. Otherwise the whole subtree, when it fits.
            const bool whole = static_cast<size_t>(x1 - x0) * static_cast<size_t>(y1 - y0) <= RenderLimits::MAX_CACHE_PIXELS;
            Rect nested(0, 0, -1, -1);
            bool ordered = true;
            Rect ob = OwnPartBounds(go, nested, ordered);
            bool split = false;
            if (!IsEmpty(nested) && ordered) {
                if (IsEmpty(ob)) ob = Rect(m.tx, m.ty, 1, 1);
                const int sx0 = static_cast<int>(std::floor(ob.xMin())), sy0 = static_cast<int>(std::floor(ob.yMin()));
                const int sx1 = static_cast<int>(std::ceil(ob.xMax())), sy1 = static_cast<int>(std::ceil(ob.yMax()));
                if (static_cast<size_t>(sx1 - sx0) * static_cast<size_t>(sy1 - sy0) <= RenderLimits::MAX_CACHE_PIXELS) {
                    x0 = sx0, y0 = sy0, x1 = sx1, y1 = sy1;
                    split = true;
                }
            }
            if (!split && !whole) return false;
            const bool wasSkipping = skipNested;
            skipNested = split;
            const auto began = std::chrono::steady_clock::now();
            ++buildDepth;
            const bool built = Build(e, go, st, x0, y0, x1, y1, false, inLayer);
            // Builds inside a build (a whole subtree's nested caches) count in the outer one.
            if (--buildDepth == 0) buildMsThisFrame += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();
            skipNested = wasSkipping;
            if (!built) return false;
            e.split = split;
            p.cache->CountRebuild();
            ++stats.cacheBuilds;
            e.version = go->drawVersion();
            e.rect = rect;
            e.a = m.a;
            e.b = m.b;
            e.c = m.c;
            e.d = m.d;
            e.fx = fx;
            e.fy = fy;
            e.alpha = st.alpha;
            e.visibleMask = st.mask;
            e.relX = static_cast<float>(x0) - m.tx;
            e.relY = static_cast<float>(y0) - m.ty;
            e.approximate = false;
        }
        e.lastTx = m.tx;
        e.lastTy = m.ty;
        Copy(e, m.tx + e.relX, m.ty + e.relY, st);
        if (e.split) DrawNestedOf(e, go, p, st, inLayer);
        return true;
    }

    // Whether an element whose subtree reaches into view draws nothing of its own there: its
    // nested caches are drawn on top of its own part (so it would be a split cache) and its own
    // part lies outside the area drawn. Remembered while the element, its place and the area
    // stand, so the walk past thousands of such blocks does not measure each again every frame.
    bool OwnPartOutOfView(Cached& e, GameObject* go, const Parts& p, const WalkState& st, const Matrix2D& m) {
        Rect area = ViewRect();
        if (st.clipped) area = area.Intersect(st.clip);
        if (limitOn) area = area.Intersect(limit);
        if (Overlaps(p.rt->worldRect(), area)) return false;  // in view at least in part: drawn as ever
        const uint64_t v = go->drawVersion();
        if (e.outVersion == v && e.outArea == area && e.outM[0] == m.a && e.outM[1] == m.b && e.outM[2] == m.c && e.outM[3] == m.d &&
            e.outM[4] == m.tx && e.outM[5] == m.ty)
            return e.outOfView;
        Rect nested(0, 0, -1, -1);
        bool ordered = true;
        const Rect ob = OwnPartBounds(go, nested, ordered);
        e.outOfView = !IsEmpty(nested) && ordered && !IsEmpty(ob) && !Overlaps(ob, area);
        e.outVersion = v;
        e.outArea = area;
        e.outM[0] = m.a, e.outM[1] = m.b, e.outM[2] = m.c, e.outM[3] = m.d, e.outM[4] = m.tx, e.outM[5] = m.ty;
        return e.outOfView;
    }

    bool OverBudget() const {
        return options.buildBudgetMs > 0 && buildsThisFrame >= options.minBuildsPerFrame && buildMsThisFrame >= options.buildBudgetMs;
    }

    // A cache over the frame's build budget: its old texture when the element is drawn at the
    // same or a uniformly scaled size, else the first graphic of its own part (a block's body,
    // without its labels and fields); nested caches on top.
    // It is drawn properly in a later frame.
    void DrawDeferred(GameObject* go, const Parts& p, const WalkState& st, Cached& e, const Matrix2D& m, bool inLayer) {
        ++stats.deferredBuilds;
        deferred.push_back({WeakRef<RenderCache>(p.cache), building.empty() ? WeakRef<RenderLayer>() : WeakRef<RenderLayer>(building.back())});
        const bool uniform = m.b == 0 && m.c == 0 && e.b == 0 && e.c == 0 && m.a > 0 && e.a > 0 && m.d > 0 && e.d > 0 &&
                             std::fabs(m.a * e.d - m.d * e.a) <= 1e-4f * m.a * e.d;
        const bool old = e.tex && e.alpha == st.alpha && e.visibleMask == st.mask && uniform;
        if (old) {
            const float k = m.a / e.a;
            ApplyClip(st.clipped, st.clip);
            ++stats.drawCalls;
            const float w = static_cast<float>(e.tw) * k, hgt = static_cast<float>(e.th) * k;
            const float x = m.tx + e.relX * k, y = m.ty + e.relY * k;
            SDL_FRect dst{x - viewX, viewTop - y - hgt, w, hgt};
            SDL_SetTextureColorMod(e.tex, 255, 255, 255);
            SDL_SetTextureAlphaMod(e.tex, 255);
            SDL_RenderCopyF(r, e.tex, nullptr, &dst);
        } else if (p.graphicCount > 0) {
            Parts own = p;
            own.graphicCount = 1;
            DrawGraphics(go, own, st);
        } else {
            for (size_t i = 0; i < go->childCount(); ++i)
                if (DrawFirstGraphic(go->GetChild(i), st)) break;
        }
        if (old && !e.split) return;  // the texture shows the whole subtree
        DrawNestedOf(e, go, p, st, inLayer);
    }

    // The first graphic the element's own part draws (a block's body), outside nested caches.
    bool DrawFirstGraphic(GameObject* g, const WalkState& st) {
        if (!g->activeInHierarchy()) return false;
        Parts q;
        Scan(g, q);
        if (!q.rt || q.cache) return false;
        if (q.graphicCount > 0) {
            q.graphicCount = 1;
            DrawGraphics(g, q, st);
            return true;
        }
        for (size_t i = 0; i < g->childCount(); ++i)
            if (DrawFirstGraphic(g->GetChild(i), st)) return true;
        return false;
    }

    // Caches shown approximately last frame are due now. Their textures count as stale, and
    // the layer they were drawn into (else the element itself) as changed: marking the element
    // would also mark every ancestor, and in a stack each block holds the blocks after it, so
    // every block above would be drawn anew too.
    void SettleDeferred() {
        auto due = std::move(deferred);
        deferred.clear();
        for (auto& d : due) {
            RenderCache* rc = d.cache.get();
            if (!rc) continue;
            if (auto it = cached.find(rc->slot); rc->slot && it != cached.end()) it->second.version = 0;
            RenderLayer* layer = d.layer.get();
            auto* rt = RectTransform::Of(rc->gameObject());
            auto lit = layer ? cached.find(layer->slot) : cached.end();
            if (layer && rt && lit != cached.end() && lit->second.isLayer) {
                // The layer draws that area again (not all of itself).
                lit->second.dirty.push_back(WorldBounds(rc->gameObject(), rt));
                layer->gameObject()->MarkDrawDirtyFrom(rc->gameObject());
            } else if (layer) {
                layer->gameObject()->MarkDrawDirty();
            } else {
                rc->gameObject()->MarkDrawDirty();
            }
        }
    }

    // The nested cache boundaries below a split cache element, drawn on top of its texture
    // (inside its rect when it masks): from the list kept while nothing in the subtree changed,
    // else by a walk.
    void DrawNestedOf(Cached& e, GameObject* go, const Parts& p, const WalkState& outer, bool inLayer) {
        WalkState st = outer;
        if (p.masks) {
            Rect wr = p.rt->worldRect();
            st.clip = st.clipped ? st.clip.Intersect(wr) : wr;
            st.clipped = true;
        }
        const uint64_t v = go->drawVersion();
        if (e.nestedVersion != v || e.nestedInLayer != inLayer) {
            e.nested.clear();
            e.nestedListed = true;
            for (size_t i = 0; i < go->childCount() && e.nestedListed; ++i) e.nestedListed = ListNested(go->GetChild(i), inLayer, e.nested);
            e.nestedVersion = v;
            e.nestedInLayer = inLayer;
        }
        if (!e.nestedListed) {
            for (size_t i = 0; i < go->childCount(); ++i) DrawNested(go->GetChild(i), st, inLayer);
            return;
        }
        for (GameObject* g : e.nested) Visit(g, st, false, false, inLayer);
    }

    // DrawNested's walk, gathering the boundaries; false when an element between has opacity,
    // clipping or its own canvas (those are applied on the way, so the walk is kept).
    bool ListNested(GameObject* g, bool inLayer, std::vector<GameObject*>& out) {
        if (!g->activeInHierarchy() || (inLayer && g->drawExcluded())) return true;
        Parts q;
        Scan(g, q);
        if (q.canvas) return false;
        if (q.rt && q.cache) {
            out.push_back(g);
            return true;
        }
        if (q.group || q.masks) return false;
        for (size_t i = 0; i < g->childCount(); ++i)
            if (!ListNested(g->GetChild(i), inLayer, out)) return false;
        return true;
    }

    // The nested cache boundaries below a split cache, with the opacity and clipping of the
    // elements between.
    void DrawNested(GameObject* g, WalkState st, bool inLayer) {
        if (!g->activeInHierarchy() || (inLayer && g->drawExcluded())) return;
        Parts q;
        Scan(g, q);
        if (q.canvas && q.canvas->overrideSorting) return;
        if (q.rt && q.cache) return Visit(g, st, false, false, inLayer);
        if (q.group) st.alpha = q.group->ignoreParentGroups ? q.group->alpha : st.alpha * q.group->alpha;
        if (q.masks && q.rt) {
            Rect wr = q.rt->worldRect();
            st.clip = st.clipped ? st.clip.Intersect(wr) : wr;
            st.clipped = true;
        }
        for (size_t i = 0; i < g->childCount(); ++i) DrawNested(g->GetChild(i), st, inLayer);
    }

    // World bounds of what the element's subtree draws outside its nested cache boundaries.
    // `nested` gathers the bounds of the boundaries met so far in drawing order; `ordered` turns
    // false when something drawn after one of them overlaps it.
    Rect OwnPartBounds(GameObject* go, Rect& nested, bool& ordered) {
        Rect b(0, 0, -1, -1);
        auto add = [&b, &nested, &ordered](const Rect& r) {
            if (IsEmpty(r)) return;
            if (!IsEmpty(nested) && Overlaps(r, nested)) ordered = false;
            b = Union(b, r);
        };
        auto* rt = go->GetComponent<RectTransform>();
        if (!rt) return b;
        // The element's own graphics: its subtree bounds without the children.
        Parts p;
        Scan(go, p);
        if (p.masks) {  // children kept inside its rect
            add(WorldBounds(go, rt));
            return b;
        }
        const Matrix2D& m = rt->localToWorld();
        const Rect rect = rt->rect();
        for (int i = 0; i < p.graphicCount; ++i) {
            // A hidden image (a block's running ring while it is not running) draws nothing.
            if (auto* img = GameObject::As<Image>(p.graphics[i]); img && !img->enabledDraw && !p.outline && !p.shadow) continue;
            add(GraphicWorldBounds(p, m, rect, i));
        }
        for (auto& ch : go->children()) {
            GameObject* cg = ch.get();
            if (!cg->activeInHierarchy()) continue;
            Parts q;
            Scan(cg, q);
            if (q.cache && q.rt) {
                nested = Union(nested, WorldBounds(cg, q.rt));
                continue;
            }
            if (!q.rt) {
                ordered = false;
                return b;
            }
            b = Union(b, OwnPartBounds(cg, nested, ordered));  // checked in drawing order inside
        }
        return b;
    }

    // Caches copied at a rounded offset that have come to rest are drawn again exactly.
    void SettleApproximate() {
        std::vector<WeakRef<RenderCache>> still;
        for (auto& ref : approximate) {
            RenderCache* rc = ref.get();
            if (!rc || !rc->slot) continue;
            auto it = cached.find(rc->slot);
            if (it == cached.end() || !it->second.approximate) continue;
            auto* rt = rc->GetComponent<RectTransform>();
            if (!rt) continue;
            const Matrix2D& m = rt->localToWorld();
            if (m.tx == it->second.lastTx && m.ty == it->second.lastTy) {
                it->second.approximate = false;
                it->second.version = 0;  // stale: rebuilt at its resting offset
                rc->gameObject()->MarkDrawDirty();
            } else {
                still.push_back(ref);
            }
        }
        approximate = std::move(still);
    }

    // Whether the element's own graphic is an opaque plain rectangle covering world `area`.
    // (A layer drawn so needs no blending and can be scrolled by copying.)
    bool OpaqueOver(const Parts& p, const WalkState& st, const Rect& area) {
        if (p.graphicCount != 1 || p.shadow || !p.showMaskGraphic || st.alpha < 1) return false;
        auto* img = GameObject::As<Image>(p.graphics[0]);
        if (!img || img->sprite || !img->enabledDraw || img->cornerRadius > 0 || img->color().a < 1) return false;
        const Matrix2D& m = p.rt->localToWorld();
        if (!m.IsAxisAligned()) return false;
        Rect wr = p.rt->worldRect();
        return std::round(wr.xMin()) <= area.xMin() && std::round(wr.yMin()) <= area.yMin() && std::round(wr.xMax()) >= area.xMax() &&
               std::round(wr.yMax()) >= area.yMax();
    }

    void KeepChildren(Cached& e, GameObject* go) {
        e.selfVersion = go->selfDrawVersion();
        e.children.clear();
        for (auto& ch : go->children()) {
            auto* crt = ch->GetComponent<RectTransform>();
            Matrix2D cm = crt ? crt->localToWorld() : Matrix2D{};
            e.children.push_back({ch.get(), ch->layerVersion(), ch->activeInHierarchy(), cm.a, cm.b, cm.c, cm.d, cm.tx, cm.ty});
        }
    }

    // A layer whose children all moved by the same whole pixels and nothing else changed: the
    // old picture is copied shifted into the spare texture and only the uncovered strips drawn.
    // Whether a layer's texture was built for the element as it stands now (same place, size,
    // area, opacity and own look); only what is inside it may have changed.
    static bool LayerStands(const Cached& e, GameObject* go, const WalkState& st, const Matrix2D& m, const Rect& rect, const Rect& ia) {
        return e.tex && e.area == ia && e.rect == rect && e.a == m.a && e.b == m.b && e.c == m.c && e.d == m.d && e.tx == m.tx &&
               e.ty == m.ty && e.alpha == st.alpha && e.visibleMask == st.mask && e.selfVersion == go->selfDrawVersion();
    }

    bool Scrolled(Cached& e, GameObject* go, const Parts& p, const WalkState& st, const Matrix2D& m, const Rect& rect, const Rect& ia,
                  int x0, int y0, int x1, int y1) {
        if (!LayerStands(e, go, st, m, rect, ia) || !e.opaque || e.children.size() != go->childCount() || !OpaqueOver(p, st, ia))
            return false;
        float dx = 0, dy = 0;
        bool first = true;
        for (size_t i = 0; i < e.children.size(); ++i) {
            const auto& k = e.children[i];
            GameObject* ch = go->GetChild(i);
            auto* crt = ch->GetComponent<RectTransform>();
            if (k.go != ch || k.version != ch->layerVersion() || k.active != ch->activeInHierarchy() || !crt) return false;
            if (!k.active) continue;
            const Matrix2D& cm = crt->localToWorld();
            if (cm.a != k.a || cm.b != k.b || cm.c != k.c || cm.d != k.d) return false;
            float ddx = cm.tx - k.tx, ddy = cm.ty - k.ty;
            if (first) {
                dx = ddx;
                dy = ddy;
                first = false;
            } else if (ddx != dx || ddy != dy) {
                return false;
            }
        }
        const int ix = static_cast<int>(std::lround(dx)), iy = static_cast<int>(std::lround(dy));
        const int tw = x1 - x0, th = y1 - y0;
        if (first || std::fabs(dx - ix) > 1e-3f || std::fabs(dy - iy) > 1e-3f || std::abs(ix) >= tw / 2 || std::abs(iy) >= th / 2) return false;
        if (!e.spare) {
            e.spare = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, tw, th);
            if (!e.spare) return false;
            Count(e, static_cast<size_t>(tw) * th, true);
        }
        SDL_SetTextureBlendMode(e.spare, SDL_BLENDMODE_NONE);
        const bool wasLimit = limitOn;
        const Rect wasArea = limit;
        PushView(e.spare, static_cast<float>(x0), static_cast<float>(y1), tw, th);
        SDL_Rect dst{ix, -iy, tw, th};
        SDL_RenderCopy(r, e.tex, nullptr, &dst);
        ++stats.drawCalls;
        // Uncovered strips, world pixels.
        std::vector<Rect> strips;
        const float fx0 = static_cast<float>(x0), fy0 = static_cast<float>(y0), fx1 = static_cast<float>(x1), fy1 = static_cast<float>(y1);
        if (ix > 0) strips.push_back(Rect::MinMax(fx0, fy0, fx0 + ix, fy1));
        if (ix < 0) strips.push_back(Rect::MinMax(fx1 + ix, fy0, fx1, fy1));
        if (iy > 0) strips.push_back(Rect::MinMax(fx0, fy0, fx1, fy0 + iy));
        if (iy < 0) strips.push_back(Rect::MinMax(fx0, fy1 + iy, fx1, fy1));
        WalkState inner = st;
        inner.clipped = false;
        for (const Rect& strip : strips) {
            limitOn = true;
            limit = strip;
            Visit(go, inner, false, true, true);
        }
        PopView();
        limitOn = wasLimit;
        limit = wasArea;
        std::swap(e.tex, e.spare);
        KeepChildren(e, go);
        return true;
    }

    // Changed areas as separate passes within `bounds`, on whole pixels; areas that touch or
    // nearly touch are drawn as one.
    static std::vector<Rect> Passes(const std::vector<Rect>& areas, const Rect& bounds) {
        std::vector<Rect> passes;
        for (Rect a : areas) {
            if (!Overlaps(a, bounds)) continue;
            a = a.Intersect(bounds);
            a = Rect::MinMax(std::floor(a.xMin()), std::floor(a.yMin()), std::ceil(a.xMax()), std::ceil(a.yMax()));
            for (bool merged = true; merged;) {
                merged = false;
                for (size_t i = 0; i < passes.size(); ++i) {
                    Rect grown(passes[i].x - 8, passes[i].y - 8, passes[i].width + 16, passes[i].height + 16);
                    if (!Overlaps(grown, a)) continue;
                    a = Union(a, passes[i]);
                    passes.erase(passes.begin() + static_cast<std::ptrdiff_t>(i));
                    merged = true;
                    break;
                }
            }
            passes.push_back(a);
        }
        return passes;
    }

    // A layer standing where it was whose content changed in a few places (a stack dropped,
    // deleted or taken out, a block edited): only those areas of its texture are drawn again.
    bool Patched(Cached& e, GameObject* go, const Parts& p, const WalkState& st, const Matrix2D& m, const Rect& rect, const Rect& ia,
                 int x0, int y0, int x1, int y1) {
        if (!LayerStands(e, go, st, m, rect, ia) || e.opaque != OpaqueOver(p, st, ia)) return false;
        std::vector<Rect> areas = e.dirty;
        bool all = false;
        const auto& rec = p.rt->drawRecord;
        for (auto& ch : go->children())
            if (!ch->drawExcluded()) ChangedAreas(ch.get(), &rec, areas, all);
        if (all) return false;
        const std::vector<Rect> passes = Passes(areas, ia);
        double area = 0;
        for (const Rect& a : passes) area += static_cast<double>(a.width) * a.height;
        if (passes.size() > 8 || area > 0.5 * ia.width * ia.height) return false;  // cheaper drawn whole
        const int tw = x1 - x0, th = y1 - y0;
        // An opaque layer is drawn into as it is; a transparent one's areas are drawn on a clear
        // target and read back with colours divided by coverage, as Build makes it.
        SDL_Texture* into = e.opaque ? e.tex : Scratch(views.size() - 1, tw, th);
        if (!into) return false;
        const bool wasLimit = limitOn;
        const Rect wasArea = limit;
        PushView(into, static_cast<float>(x0), static_cast<float>(y1), tw, th);
        WalkState inner = st;
        inner.clipped = false;
        std::vector<uint32_t> px;
        bool ok = true;
        for (const Rect& pass : passes) {
            const SDL_Rect pr{static_cast<int>(pass.xMin()) - x0, y1 - static_cast<int>(pass.yMax()), static_cast<int>(pass.width),
                              static_cast<int>(pass.height)};
            if (pr.w <= 0 || pr.h <= 0) continue;
            if (!e.opaque) {
                ApplyClip(false, {});
                SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
                SDL_SetRenderDrawColor(r, 0, 0, 0, 0);
                SDL_RenderFillRect(r, &pr);
                SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
            }
            limitOn = true;
            limit = pass;
            Visit(go, inner, false, true, true);  // its own picture first, then what is in the area
            if (e.opaque) continue;
            px.resize(static_cast<size_t>(pr.w) * pr.h);
            ok = ok && SDL_RenderReadPixels(r, &pr, SDL_PIXELFORMAT_ARGB8888, px.data(), pr.w * 4) == 0;
            if (!ok) break;
            Unpremultiply(px);
            ok = SDL_UpdateTexture(e.tex, &pr, px.data(), pr.w * 4) == 0;
        }
        PopView();
        limitOn = wasLimit;
        limit = wasArea;
        if (!ok) return false;
        KeepChildren(e, go);
        return true;
    }

    // The layer's bounds without its excluded children: a stack moved on top does not change
    // what the layer holds.
    Rect LayerBounds(GameObject* go, const Parts& p) {
        const auto& ex = p.layer->excluded();
        if (ex.empty() || p.masks) return WorldBounds(go, p.rt);
        for (GameObject* e : ex)
            if (e->parent() != go) return WorldBounds(go, p.rt);
        Rect b(0, 0, -1, -1);
        for (int i = 0; i < p.graphicCount; ++i) b = Union(b, GraphicWorldBounds(p, p.rt->localToWorld(), p.rt->rect(), i));
        for (auto& ch : go->children()) {
            GameObject* cg = ch.get();
            if (!cg->activeInHierarchy() || cg->drawExcluded()) continue;
            auto* rt = cg->GetComponent<RectTransform>();
            if (!rt) return WorldBounds(go, p.rt);
            b = Union(b, WorldBounds(cg, rt));
        }
        return b;
    }

    // Where one of an element's graphics draws, with its shadow and outline, in world units.
    Rect GraphicWorldBounds(const Parts& p, const Matrix2D& m, const Rect& rect, int i) {
        Rect db = p.graphics[i]->DrawBounds(rect);
        if (p.shadow) {
            const Vector2 d = p.shadow->effectDistance;
            db = Rect::MinMax(std::min(db.xMin(), db.xMin() + d.x), std::min(db.yMin(), db.yMin() + d.y), std::max(db.xMax(), db.xMax() + d.x),
                              std::max(db.yMax(), db.yMax() + d.y));
        }
        if (p.outline) {
            const float w = p.outline->width;
            db = Rect(db.x - w, db.y - w, db.width + 2 * w, db.height + 2 * w);
        }
        const Vector2 c[4] = {m.Apply({db.xMin(), db.yMin()}), m.Apply({db.xMax(), db.yMin()}), m.Apply({db.xMin(), db.yMax()}),
                              m.Apply({db.xMax(), db.yMax()})};
        Rect wr(0, 0, -1, -1);
        for (const Vector2& v : c) wr = Union(wr, Rect::MinMax(v.x - 1, v.y - 1, v.x + 1, v.y + 1));
        return wr;
    }

    bool DrawLayer(GameObject* go, const Parts& p, const WalkState& st) {
        const Matrix2D& m = p.rt->localToWorld();
        Rect wb = LayerBounds(go, p);
        if (IsEmpty(wb)) return true;
        Rect vr = ViewRect();
        Rect area = wb.Intersect(vr);
        int x0 = static_cast<int>(std::floor(area.xMin())), y0 = static_cast<int>(std::floor(area.yMin()));
        int x1 = static_cast<int>(std::ceil(area.xMax())), y1 = static_cast<int>(std::ceil(area.yMax()));
        if (x1 <= x0 || y1 <= y0) return true;
        Rect ia = Rect::MinMax(static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1), static_cast<float>(y1));
        Cached& e = Slot(p.layer->slot, p.layer);
        if (!e.isLayer) layerSlots.push_back(p.layer->slot);
        e.isLayer = true;
        e.lastUsed = frame;
        Rect rect = p.rt->rect();
        const bool fresh = e.tex && e.version == go->layerVersion() && e.rect == rect && e.a == m.a && e.b == m.b && e.c == m.c &&
                           e.d == m.d && e.tx == m.tx && e.ty == m.ty && e.alpha == st.alpha && e.visibleMask == st.mask && e.area == ia;
        // Drawn anew, the layer is the one caches drawn approximately were drawn into.
        building.push_back(p.layer);
        const bool scrolled = !fresh && Scrolled(e, go, p, st, m, rect, ia, x0, y0, x1, y1);
        const bool patched = !fresh && !scrolled && Patched(e, go, p, st, m, rect, ia, x0, y0, x1, y1);
        const bool built = !fresh && !scrolled && !patched && Build(e, go, st, x0, y0, x1, y1, OpaqueOver(p, st, ia), true);
        building.pop_back();
        if (scrolled || patched) {
            // The texture shows the layer as it is now (else each later frame checked again).
            if (scrolled) ++stats.layerScrolls;
            if (patched) ++stats.layerPatches;
            e.dirty.clear();
            e.version = go->layerVersion();
        } else if (!fresh) {
            if (!built) return false;
            p.layer->CountRebuild();
            ++stats.layerBuilds;
            KeepChildren(e, go);
            e.dirty.clear();
            e.version = go->layerVersion();
            e.rect = rect;
            e.a = m.a;
            e.b = m.b;
            e.c = m.c;
            e.d = m.d;
            e.tx = m.tx;
            e.ty = m.ty;
            e.alpha = st.alpha;
            e.visibleMask = st.mask;
            e.area = ia;
        }
        Copy(e, static_cast<float>(x0), static_cast<float>(y0), st);
        // Excluded descendants on top, with the opacity and clipping of the elements between.
        for (GameObject* ex : p.layer->excluded()) {
            std::vector<GameObject*> chain;
            GameObject* g = ex->parent();
            for (; g && g != go; g = g->parent()) chain.push_back(g);
            if (g != go || !ex->activeInHierarchy()) continue;
            WalkState s = st;
            if (p.masks) {
                Rect wr = p.rt->worldRect();
                s.clip = s.clipped ? s.clip.Intersect(wr) : wr;
                s.clipped = true;
            }
            for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
                GameObject* a = *it;
                if (auto* cg = a->GetComponent<CanvasGroup>(); cg && cg->enabled())
                    s.alpha = cg->ignoreParentGroups ? cg->alpha : s.alpha * cg->alpha;
                bool mk = false;
                if (auto* rm = a->GetComponent<RectMask2D>(); rm && rm->enabled()) mk = true;
                if (auto* mm = a->GetComponent<Mask>(); mm && mm->enabled()) mk = true;
                if (mk)
                    if (auto* art = a->GetComponent<RectTransform>()) {
                        Rect wr = art->worldRect();
                        s.clip = s.clipped ? s.clip.Intersect(wr) : wr;
                        s.clipped = true;
                    }
            }
            Visit(ex, s, false, false, false);
        }
        return true;
    }

    // ---- frames ----
    // Areas (world pixels) that changed since the last drawn frame, from the elements' records.
    // An element is recorded whenever the walk reaches it, before its bounds test; what a
    // cache or a layer shows was recorded when the texture was built, so a change inside one
    // counts as a change of the whole texture.
    void ChangedAreas(GameObject* go, const RectTransform::DrawRecord* parentRec, std::vector<Rect>& out, bool& all) {
        if (all) return;
        auto* rt = RectTransform::Of(go);
        if (!rt) {
            if (go->drawVersion() > lastSeq) all = true;  // nothing recorded to compare with
            return;
        }
        auto& rec = rt->drawRecord;
        if (rec.owner != id || rec.frame < 0) {
            // Never drawn and hidden now (a closed panel, the keypad): nothing on screen changed.
            // Until it is shown it has no record, so this holds every frame.
            if (rec.frame < 0 && !go->activeInHierarchy()) return;
            if (parentRec) out.push_back(parentRec->world);
            else all = true;
            if (go->activeInHierarchy()) out.push_back(WorldBounds(go, rt));
            return;
        }
        const bool moved = rt->version() != rec.rtVersion;
        if (rec.drawVersion == go->drawVersion() && !moved) return;
        auto whole = [&] {
            out.push_back(rec.world);
            if (go->activeInHierarchy()) out.push_back(WorldBounds(go, rt));
        };
        if (moved || rec.selfVersion != go->selfDrawVersion()) return whole();
        Parts p;
        Scan(go, p);
        if (p.cache && options.caches) return whole();
        if (p.layer && options.layers) {
            if (rec.layerVersion != go->layerVersion()) return whole();
            for (GameObject* ex : p.layer->excluded()) ChangedAreas(ex, &rec, out, all);
            return;
        }
        for (auto& ch : go->children()) ChangedAreas(ch.get(), &rec, out, all);
    }

    void DrawCanvases(const std::vector<Canvas*>& canvases) {
        for (Canvas* c : canvases) {
            Camera* cam = c->camera();
            WalkState st;
            st.mask = cam ? cam->cullingMask : (1 << LAYER_UI);
            if (!c->isRootCanvas()) {
                // Groups and masks above a nested canvas still apply to it.
                std::vector<GameObject*> chain;
                for (GameObject* g = c->gameObject()->parent(); g; g = g->parent()) chain.push_back(g);
                for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
                    GameObject* g = *it;
                    if (auto* cg = g->GetComponent<CanvasGroup>(); cg && cg->enabled())
                        st.alpha = cg->ignoreParentGroups ? cg->alpha : st.alpha * cg->alpha;
                    bool m = false;
                    if (auto* rm = g->GetComponent<RectMask2D>(); rm && rm->enabled()) m = true;
                    if (auto* mk = g->GetComponent<Mask>(); mk && mk->enabled()) m = true;
                    if (m)
                        if (auto* rt = g->GetComponent<RectTransform>()) {
                            Rect wr = rt->worldRect();
                            st.clip = st.clipped ? st.clip.Intersect(wr) : wr;
                            st.clipped = true;
                        }
                }
            }
            Visit(c->gameObject(), st, true, false, false);
        }
    }

    bool Draw(Color clear) {
        stats = {};
        SDL_GetRendererOutputSize(r, &w, &h);
        Screen::SetSize(w, h);
        Color bg = clear;
        if (Camera* cam = Camera::main()) bg = cam->backgroundColor;
        Canvas::UpdateRootCanvases();
        LayoutGroup::ApplyAll();
        SettleApproximate();
        SettleDeferred();
        buildsThisFrame = 0;
        buildMsThisFrame = 0;
        std::vector<Canvas*> canvases = UiTree::SortedCanvases();
        std::vector<std::tuple<Canvas*, int, float, int, uint64_t>> sig;
        sig.reserve(canvases.size());
        for (Canvas* c : canvases) {
            Camera* cam = c->camera();
            sig.emplace_back(c, c->sortingOrder, c->planeDistance, cam ? cam->cullingMask : (1 << LAYER_UI), c->creationOrder());
        }
        const uint64_t seq = GameObject::DrawSequence();
        const bool sameFrame = drewOnce && options.skipUnchanged && w == lastW && h == lastH && bg == lastBg && sig == lastCanvases;
        if (sameFrame && seq == lastSeq) {
            stats.skipped = true;
            vacated.clear();
            return false;
        }
        ++frame;
        // What to redraw: everything, or the changed areas of an otherwise unchanged frame.
        std::vector<Rect> areas;
        bool all = !sameFrame || !options.partialRedraw;
        if (!all) {
            areas = vacated;
            for (Canvas* c : canvases) ChangedAreas(c->gameObject(), nullptr, areas, all);
        }
        vacated.clear();
        Rect screen(0, 0, static_cast<float>(w), static_cast<float>(h));
        std::vector<Rect> passes;  // separate changed areas, whole pixels
        if (!all) {
            passes = Passes(areas, screen);
            if (passes.empty()) {
                lastSeq = seq;
                stats.skipped = true;
                return false;
            }
            if (passes.size() > 4) {
                Rect box(0, 0, -1, -1);
                for (const Rect& a : passes) box = Union(box, a);
                passes.assign(1, box);
            }
            double area = 0;
            for (const Rect& a : passes) area += static_cast<double>(a.width) * a.height;
            if (area >= 0.9 * w * h) all = true;
        }
        if (all) passes.assign(1, screen);
        views.clear();
        views.push_back(View{back, 0, static_cast<float>(h), w, h});
        SetView(views.back());
        for (const Rect& pass : passes) {
            limitOn = !all;
            limit = pass;
            stats.redrawnPixels += static_cast<int64_t>(pass.width * pass.height);
            SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
            SDL_Color b = ToSdl(bg);
            SDL_SetRenderDrawColor(r, b.r, b.g, b.b, 255);
            if (all) {
                SDL_RenderSetClipRect(r, nullptr);
                clipOn = false;
                SDL_RenderClear(r);
            } else {
                ApplyClip(false, {});
                SDL_Rect dr{static_cast<int>(pass.x), h - static_cast<int>(pass.yMax()), static_cast<int>(pass.width), static_cast<int>(pass.height)};
                SDL_RenderFillRect(r, &dr);
            }
            SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
            DrawCanvases(canvases);
        }
        limitOn = false;
        SDL_RenderSetClipRect(r, nullptr);
        clipOn = false;
        if (frame % 120 == 0) Evict();
        stats.textures = spriteTex.size() + textTex.size() + shapeTex.size() + cached.size();
        stats.cachedPixels = cachedPixels;
        stats.layerPixels = layerPixels;
        stats.cacheTextures = cached.size();
        lastSeq = seq;
        lastW = w;
        lastH = h;
        lastBg = bg;
        lastCanvases = std::move(sig);
        drewOnce = true;
        return true;
    }

    void Evict() {
        auto sweep = [&](auto& map) {
            for (auto it = map.begin(); it != map.end();) {
                if (frame - it->second.lastUsed > RenderLimits::UNUSED_FRAMES) {
                    if (it->second.tex) SDL_DestroyTexture(it->second.tex);
                    it = map.erase(it);
                } else {
                    ++it;
                }
            }
        };
        sweep(spriteTex);
        sweep(textTex);
        sweep(shapeTex);
        // Cached subtrees and layers live while their element does, within a pixel budget:
        // over it, the least recently drawn go first.
        auto drop = [&](std::unordered_map<uint64_t, Cached>::iterator it) {
            Cached& e = it->second;
            if (e.tex) SDL_DestroyTexture(e.tex);
            if (e.spare) SDL_DestroyTexture(e.spare);
            Count(e, static_cast<size_t>(e.tw) * e.th * (e.spare ? 2 : 1), false);
            return cached.erase(it);
        };
        for (auto it = cached.begin(); it != cached.end();) it = it->second.owner ? std::next(it) : drop(it);
        if (cachedPixels > RenderLimits::MAX_CACHE_PIXELS_TOTAL || cached.size() > RenderLimits::MAX_CACHE_TEXTURES) {
            std::vector<std::pair<int64_t, uint64_t>> order;
            for (auto& [k, e] : cached) order.emplace_back(e.lastUsed, k);
            std::sort(order.begin(), order.end());
            for (auto& [used, k] : order) {
                if (cachedPixels <= RenderLimits::MAX_CACHE_PIXELS_TOTAL * 3 / 4 && cached.size() <= RenderLimits::MAX_CACHE_TEXTURES * 3 / 4) break;
                drop(cached.find(k));
            }
        }
    }

    // Shows the kept frame (window only).
    void Show() {
        if (!window || !back) return;
        SDL_SetRenderTarget(r, nullptr);
        SDL_RenderSetClipRect(r, nullptr);
        SDL_RenderCopy(r, back, nullptr, nullptr);
        SDL_RenderPresent(r);
    }

    // The window's frame lives in a texture the size of the output, kept between frames.
    void EnsureBack() {
        if (!window) return;
        int ow = 0, oh = 0;
        SDL_GetRendererOutputSize(r, &ow, &oh);
        int bw = 0, bh = 0;
        if (back) SDL_QueryTexture(back, nullptr, nullptr, &bw, &bh);
        if (back && bw == ow && bh == oh) return;
        if (back) SDL_DestroyTexture(back);
        back = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, ow, oh);
        if (back) SDL_SetTextureBlendMode(back, SDL_BLENDMODE_NONE);
        drewOnce = false;
    }
};

namespace {
uint64_t g_rendererIds = 1;
}

Renderer::Renderer() : _impl(std::make_unique<Impl>()) {
    _impl->id = g_rendererIds++;
    Impl::live.push_back(_impl.get());
    GameObject::onVacated = &Impl::OnVacated;
}

Renderer::~Renderer() {
    Impl::live.erase(std::remove(Impl::live.begin(), Impl::live.end(), _impl.get()), Impl::live.end());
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
    // A hidden window (offscreen runs, screenshots) is shown by nobody: the software renderer
    // writes its surface directly instead of going through a GL texture.
    if (hidden) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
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
    SDL_AddEventWatch(&Impl::OnWindowEvent, &im);
    Screen::SetSize(im.w, im.h);
    Fonts::Init();
    g_main = rd.get();
    return rd;
}

int Renderer::width() const { return _impl->w; }
int Renderer::height() const { return _impl->h; }
Renderer::Stats Renderer::lastStats() const { return _impl->stats; }

bool Renderer::Render() {
    _impl->EnsureBack();
    bool drawn = _impl->Draw(clearColor);
    _impl->unpresented = _impl->unpresented || drawn;
    return drawn;
}

void Renderer::Present() {
    if (!_impl->unpresented) return;
    _impl->unpresented = false;
    _impl->Show();
}

void Renderer::SetOptions(const Options& o) { _impl->options = o; }
bool Renderer::Refining() const { return !_impl->deferred.empty(); }

Renderer::Options Renderer::options() const { return _impl->options; }

void Renderer::Invalidate() { _impl->drewOnce = false; }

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
    SDL_SetRenderTarget(im.r, im.back);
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
    SDL_SetRenderTarget(im.r, im.back);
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
