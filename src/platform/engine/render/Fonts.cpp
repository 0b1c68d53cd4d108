/*
 * Lays out, measures and draws text on the CPU with SDL_ttf. Measure and RenderText both start the
 * library through Init on first use and share DoLayout, which splits text into lines by the
 * advances of cached glyphs; RenderText then blits those same glyphs into one surface. Fonts and
 * glyphs live in a single FontState without a lock, so calls must not overlap between threads.
 */
#include "platform/engine/render/Fonts.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <cmath>
#include <filesystem>
#include <list>
#include <unordered_map>
#include <vector>

#include "platform/engine/core/Console.h"
#include "platform/engine/core/Utf8.h"
#include "platform/engine/render/RenderLimits.h"

namespace engine {

namespace {

// A font file and the face within it, for collections that hold several. An empty path means that
// no file was found.
struct FaceFile {
    std::string path;
    long index = 0;
};

// The surface belongs to the cache, and copies of this struct share it. It is null for spaces,
// control characters and glyphs that failed to render; the advance may still count.
struct Glyph {
    SDL_Surface* surface = nullptr;
    int advance = 0;
};

// One open font per face (0, 1 main regular and bold; 2, 3 fall-back), switched between pixel
// sizes with TTF_SetFontSize; rendered glyphs in a least-recently-used cache.
struct FontState {
    bool inited = false, ok = false;
    FaceFile faces[2];      // Normal, Bold
    FaceFile fallback[2];
    TTF_Font* fonts[4] = {};
    // Set once opening was tried, even if it failed, so a broken file is not opened again for each
    // glyph.
    bool opened[4] = {};
    int size[4] = {};       // pixel size each font is set to
    std::list<std::pair<uint64_t, Glyph>> lru;  // most recent first
    // Points into lru. List iterators survive moves and the removal of other nodes; both
    // containers must always hold the same keys.
    std::unordered_map<uint64_t, std::list<std::pair<uint64_t, Glyph>>::iterator> glyphs;
    ~FontState() {
        for (auto& [k, g] : lru)
            if (g.surface) SDL_FreeSurface(g.surface);
        for (int i = 0; i < 4; ++i) {
            // Faces can share one handle, which must be closed only once.
            bool shared = false;
            for (int j = 0; j < i; ++j) shared = shared || fonts[j] == fonts[i];
            if (fonts[i] && !shared) TTF_CloseFont(fonts[i]);
        }
    }
};

FontState& S() {
    static FontState s;
    return s;
}

std::string FirstExisting(std::initializer_list<const char*> paths) {
    for (const char* p : paths)
        if (std::filesystem::exists(p)) return p;
    return {};
}

TTF_Font* GetFont(int face, int px) {
    auto& s = S();
    if (!s.opened[face]) {
        s.opened[face] = true;
        const FaceFile& f = face < 2 ? s.faces[face] : s.fallback[face - 2];
        // Bold may be the regular file when no bold face is installed: share the open font.
        for (int other = 0; other < 4 && !s.fonts[face]; ++other) {
            if (other == face || !s.opened[other] || !s.fonts[other]) continue;
            const FaceFile& o = other < 2 ? s.faces[other] : s.fallback[other - 2];
            if (o.path == f.path && o.index == f.index) s.fonts[face] = s.fonts[other];
        }
        if (!s.fonts[face] && !f.path.empty()) s.fonts[face] = TTF_OpenFontIndex(f.path.c_str(), px, f.index);
        s.size[face] = px;
    }
    TTF_Font* font = s.fonts[face];
    if (font && s.size[face] != px) {
        // One handle has one size at a time, so every face that shares it must record the change.
        // For the same reason a font pointer should not be kept across another GetFont or GetGlyph
        // call.
        if (TTF_SetFontSize(font, px) != 0) return nullptr;
        for (int other = 0; other < 4; ++other)
            if (s.fonts[other] == font) s.size[other] = px;
    }
    return font;
}

// Returns a glyph from the cache, rendering it on a miss. The reference points into the cache and
// should be used before the next call, which may evict it.
const Glyph& GetGlyph(int style, int px, uint32_t cp) {
    auto& s = S();
    // Style sits in the top byte, pixel size in the next 24 bits, the code point in the low 32.
    // Bold 'A' at 24 pixels gives 0x0100001800000041.
    uint64_t key = (static_cast<uint64_t>(style) << 56) | (static_cast<uint64_t>(px) << 32) | cp;
    auto it = s.glyphs.find(key);
    if (it != s.glyphs.end()) {
        // Moves the node to the front without copying it, so the iterator in the map stays valid.
        s.lru.splice(s.lru.begin(), s.lru, it->second);
        return it->second->second;
    }
    while (s.glyphs.size() >= RenderLimits::MAX_GLYPHS && !s.lru.empty()) {
        auto& last = s.lru.back();
        if (last.second.surface) SDL_FreeSurface(last.second.surface);
        s.glyphs.erase(last.first);
        s.lru.pop_back();
    }
    Glyph g;
    TTF_Font* font = GetFont(style, px);
    if (font && cp >= 32 && !TTF_GlyphIsProvided32(font, cp)) {
        TTF_Font* fb = GetFont(2 + style, px);
        if (fb && TTF_GlyphIsProvided32(fb, cp)) font = fb;
        else font = GetFont(style, px);  // the same font may serve both: size it back
    }
    // Code points under 32, such as a tab, get neither picture nor advance.
    if (font && cp >= 32) {
        int minx, maxx, miny, maxy, adv;
        if (TTF_GlyphMetrics32(font, cp, &minx, &maxx, &miny, &maxy, &adv) == 0) g.advance = adv;
        if (cp != ' ') {
            // Neither the cache key nor RenderText carries a colour, so glyphs are kept in white
            // with their shape in the alpha channel.
            SDL_Color white{255, 255, 255, 255};
            SDL_Surface* surf = TTF_RenderGlyph32_Blended(font, cp, white);
            if (surf) {
                g.surface = SDL_ConvertSurfaceFormat(surf, SDL_PIXELFORMAT_ARGB8888, 0);
                SDL_FreeSurface(surf);
                if (g.surface) SDL_SetSurfaceBlendMode(g.surface, SDL_BLENDMODE_BLEND);
            }
        }
    }
    // Failed glyphs are cached as well, which avoids trying them again on each use.
    s.lru.emplace_front(key, g);
    s.glyphs.emplace(key, s.lru.begin());
    return s.lru.front().second;
}

// Scripts written without spaces between words: DoLayout allows a break next to these characters.
bool IsCjk(uint32_t cp) {
    return (cp >= 0x2E80 && cp <= 0x9FFF) || (cp >= 0xAC00 && cp <= 0xD7AF) || (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFF00 && cp <= 0xFFEF);
}

// Marks that may not begin a line (closing punctuation): they stay with the text before them,
// hanging past the wrap width when the line is full.
bool NoLineStart(uint32_t cp) {
    switch (cp) {
        case '.': case ',': case '!': case '?': case ';': case ':': case ')': case ']': case '}':
        case 0x3001: case 0x3002:                                      // 、。
        case 0xFF0C: case 0xFF0E: case 0xFF01: case 0xFF1F: case 0xFF1B: case 0xFF1A: case 0xFF09:  // ，．！？；：）
        case 0x300D: case 0x300F: case 0x3011: case 0x201D: case 0x2019: case 0x2026:  // 」』】”’…
            return true;
        default:
            return false;
    }
}

struct Line {
    std::vector<uint32_t> cps;
    int width = 0;
};

struct Layout {
    std::vector<Line> lines;
    int lineHeight = 0, fontHeight = 0, width = 0, height = 0;
};

// Splits text into lines no wider than wrapPx pixels where it can; zero or less turns wrapping
// off. The result has no lines if the font cannot be had.
Layout DoLayout(const std::string& text, const TextSettings& t, int px, int wrapPx) {
    Layout L;
    int style = t.fontStyle == FontStyle::Bold ? 1 : 0;
    TTF_Font* font = GetFont(style, px);
    if (!font) return L;
    L.fontHeight = TTF_FontHeight(font);
    L.lineHeight = static_cast<int>(std::lround(TTF_FontLineSkip(font) * t.lineSpacing));
    font = nullptr;  // glyph look-ups below may size the shared font differently
    const std::u32string cps = Utf8ToUtf32(text);
    Line cur;
    int lastBreak = -1;  // index in cur.cps after which the line may break
    int widthAtBreak = 0;
    // Also stores empty lines, so "a\n\nb" gives three. widthAtBreak needs no reset, as it is read
    // only while lastBreak is set.
    auto flush = [&] {
        L.lines.push_back(std::move(cur));
        cur = Line{};
        lastBreak = -1;
    };
    const bool wrap = t.wrap && wrapPx > 0;
    for (uint32_t cp : cps) {
        // Dropped so that "\r\n" counts as one line end.
        if (cp == '\r') continue;
        if (cp == '\n') {
            flush();
            continue;
        }
        int adv = GetGlyph(style, px, cp).advance;
        // With advances of 10 and a limit of 50, "ab cde" overflows at 'e'. The break after the
        // space moves "cd" to a new line, the first line loses its space and ends as "ab" with
        // width 20, and 'e' then fits at 30. Spaces and closing marks do not start a wrap and may
        // pass the limit.
        while (wrap && cur.width + adv > wrapPx && !cur.cps.empty() && cp != ' ' && !NoLineStart(cp)) {
            if (lastBreak > 0 && lastBreak < static_cast<int>(cur.cps.size())) {
                Line rest;
                rest.cps.assign(cur.cps.begin() + lastBreak, cur.cps.end());
                cur.cps.resize(lastBreak);
                int restWidth = cur.width - widthAtBreak;
                cur.width = widthAtBreak;
                // Spaces at a wrap must not count in the width, or centred and right-aligned lines
                // would be shifted.
                while (!cur.cps.empty() && cur.cps.back() == ' ') {
                    cur.width -= GetGlyph(style, px, ' ').advance;
                    cur.cps.pop_back();
                }
                flush();
                cur = std::move(rest);
                cur.width = restWidth;
            } else {
                // No earlier break to use, or it lies right at the end: the line ends here and cp
                // starts the next one. A word longer than the limit is split this way.
                while (!cur.cps.empty() && cur.cps.back() == ' ') {
                    cur.width -= GetGlyph(style, px, ' ').advance;
                    cur.cps.pop_back();
                }
                flush();
                break;
            }
        }
        // Allows a break before this character even when Latin text stands in front of it.
        if (IsCjk(cp) && !NoLineStart(cp) && !cur.cps.empty()) {
            lastBreak = static_cast<int>(cur.cps.size());
            widthAtBreak = cur.width;
        }
        if (cp == ' ' && wrap && cur.cps.empty() && !L.lines.empty()) continue;  // no leading space after a wrap
        cur.cps.push_back(cp);
        cur.width += adv;
        if (cp == ' ' || IsCjk(cp)) {
            lastBreak = static_cast<int>(cur.cps.size());
            widthAtBreak = cur.width;
        }
    }
    flush();
    for (auto& l : L.lines) L.width = std::max(L.width, l.width);
    // The last line counts with the font's height, not the line step: three lines with step 30 and
    // font height 28 make 88.
    L.height = L.lines.empty() ? 0 : L.lineHeight * static_cast<int>(L.lines.size() - 1) + L.fontHeight;
    return L;
}

// Rounds to whole pixels, so 14 at scale 1.5 gives 21; at least 1, since a size of 0 is no use to
// the font.
int PixelSize(float fontSize, float scale) { return std::max(1, static_cast<int>(std::lround(fontSize * scale))); }

}  // namespace

bool Fonts::Init() {
    auto& s = S();
    if (s.inited) return s.ok;
    // Set before the attempt, so a failure is remembered and later calls return false at once.
    s.inited = true;
    if (!TTF_WasInit() && TTF_Init() != 0) {
        Console::Error(std::string("cannot start the font library: ") + TTF_GetError());
        return false;
    }
    std::string regular = FirstExisting({"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
                                         "/usr/share/fonts/noto-cjk/NotoSansCJK-Regular.ttc"});
    std::string bold = FirstExisting({"/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc",
                                      "/usr/share/fonts/noto-cjk/NotoSansCJK-Bold.ttc"});
    std::string dvs = FirstExisting({"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"});
    std::string dvb = FirstExisting({"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"});
    // The collection holds JP, KR, SC, TC, HK faces; index 2 is Simplified Chinese.
    s.faces[0] = regular.empty() ? FaceFile{dvs, 0} : FaceFile{regular, 2};
    // Without a bold file this equals the regular face, and GetFont then shares the open font.
    s.faces[1] = bold.empty() ? s.faces[0] : FaceFile{bold, 2};
    s.fallback[0] = {dvs, 0};
    s.fallback[1] = {dvb.empty() ? dvs : dvb, 0};
    s.ok = !s.faces[0].path.empty();
    if (!s.ok) Console::Error("no font found (install fonts-noto-cjk or fonts-dejavu-core)");
    return s.ok;
}

// Lays out at scale 1, so the size comes back in UI units. Empty text, or no usable font, gives
// zero.
Vector2 Fonts::Measure(const std::string& text, const TextSettings& t, float wrapWidth) {
    if (!Init() || text.empty()) return {};
    int px = PixelSize(t.fontSize, 1);
    Layout L = DoLayout(text, t, px, static_cast<int>(std::floor(wrapWidth)));
    return {static_cast<float>(L.width), static_cast<float>(L.height)};
}

// Returns a new SDL_Surface that the caller must free, or null if there is nothing to draw or a
// step failed.
void* Fonts::RenderText(const std::string& text, const TextSettings& t, float pixelScale, float wrapWidth) {
    if (!Init() || text.empty()) return nullptr;
    int px = PixelSize(t.fontSize, pixelScale);
    // The small addition absorbs rounding errors: a product of 99.999 gives 100 pixels, not 99.
    int wrapPx = static_cast<int>(std::floor(wrapWidth * pixelScale + 0.01f));
    Layout L = DoLayout(text, t, px, wrapPx);
    if (L.width <= 0 || L.height <= 0) return nullptr;
    // The surface spans the full wrap width so that alignment has room, and grows when a hanging
    // mark makes a line wider.
    int boxW = std::max(L.width, t.wrap || wrapPx > 0 ? wrapPx : 0);
    if (boxW <= 0) boxW = L.width;
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, boxW, L.height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!out) return nullptr;
    // Transparent white, not transparent black, so that soft glyph edges blend to white without a
    // dark fringe.
    SDL_FillRect(out, nullptr, 0x00FFFFFF);
    int style = t.fontStyle == FontStyle::Bold ? 1 : 0;
    // Relies on TextAnchor listing left, centre and right in each row of three: MiddleRight is 5,
    // and 5 % 3 is 2. The vertical part has no effect here.
    int h = static_cast<int>(t.alignment) % 3;  // 0 left, 1 centre, 2 right
    int y = 0;
    for (auto& line : L.lines) {
        // In a box of 200 a line of 80 starts at 60 when centred and at 120 when right-aligned.
        int x = h == 0 ? 0 : h == 1 ? (boxW - line.width) / 2 : boxW - line.width;
        for (uint32_t cp : line.cps) {
            const Glyph& g = GetGlyph(style, px, cp);
            if (g.surface) {
                SDL_Rect dst{x, y, g.surface->w, g.surface->h};
                SDL_BlitSurface(g.surface, nullptr, out, &dst);
            }
            x += g.advance;
        }
        y += L.lineHeight;
    }
    return out;
}

size_t Fonts::CachedGlyphCount() { return S().glyphs.size(); }

// Frees the glyph pictures but leaves the fonts open. References obtained from GetGlyph are
// invalid afterwards.
void Fonts::ClearCache() {
    auto& s = S();
    for (auto& [k, g] : s.lru)
        if (g.surface) SDL_FreeSurface(g.surface);
    s.lru.clear();
    s.glyphs.clear();
}

// Counts distinct handles, so a font shared by two faces counts once.
int Fonts::OpenFontCount() {
    auto& s = S();
    int n = 0;
    for (int i = 0; i < 4; ++i) {
        bool shared = false;
        for (int j = 0; j < i; ++j) shared = shared || (s.fonts[j] && s.fonts[j] == s.fonts[i]);
        if (s.fonts[i] && !shared) ++n;
    }
    return n;
}

}  // namespace engine
