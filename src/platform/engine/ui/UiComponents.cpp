// Camera, Graphic, Image, Text, Canvas, CanvasScaler and the small canvas components.
#include <algorithm>
#include <cmath>

#include "platform/engine/input/EventSystem.h"
#include "platform/engine/scene/PrefabArchive.h"
#include "platform/engine/render/DrawContext.h"
#include "platform/engine/render/Fonts.h"
#include "platform/engine/render/Screen.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"

namespace engine {

// ---- Camera ----

namespace {
// Kept in the order the cameras were enabled, as a function-local static so that it exists by the
// first call, whatever the start-up order of other statics.
std::vector<Camera*>& Cameras() {
    static std::vector<Camera*> v;
    return v;
}
// Holds enabled canvases in enabling order. Drawing order is a separate sort, made in
// UiTree::SortedCanvases.
std::vector<Canvas*>& Canvases() {
    static std::vector<Canvas*> v;
    return v;
}
// The last number given out. Awake increments before it reads, so the first canvas gets 1.
uint64_t g_canvasOrder = 0;
}  // namespace

Vector2 Camera::pixelSize() const { return {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())}; }
// The camera enabled longest ago wins and `depth` plays no part. Disabling and enabling it again
// sends it to the back of the list.
Camera* Camera::main() { return Cameras().empty() ? nullptr : Cameras().front(); }
void Camera::OnEnable() { Cameras().push_back(this); }
void Camera::OnDisable() { std::erase(Cameras(), this); }
void Camera::Transfer(PrefabArchive& a) {
    a.Field("cullingMask", cullingMask);
    a.Field("depth", depth);
    a.Field("backgroundColor", backgroundColor);
}

// ---- Graphic ----

RectTransform* Graphic::rectTransform() {
    // A found transform is cached, while a null is looked up again on the next call, so one added
    // later is still picked up.
    if (!_rt) _rt = GetComponent<RectTransform>();
    return _rt;
}

// Looked up afresh on each call, so the answer stays right after the graphic moves under another
// canvas.
Canvas* Graphic::canvas() const { return gameObject() ? gameObject()->GetComponentInParent<Canvas>() : nullptr; }

void Graphic::Transfer(PrefabArchive& a) {
    a.Field("color", _color);
    a.Field("raycastTarget", raycastTarget);
}

// ---- Image ----

void Image::Draw(DrawContext& ctx, const Matrix2D& m, Rect rect, float alpha) {
    if (!enabledDraw) return;
    Color c = _color;
    // Opacities multiply: a colour alpha of 0.5 under a group alpha of 0.5 draws at 0.25, and a
    // product of zero skips the draw.
    c.a *= alpha;
    if (c.a <= 0) return;
    if (!sprite) {
        Rect r = rect;
        if (type == Type::Filled) {
            float f = std::clamp(fillAmount, 0.f, 1.f);
            if (fillMethod == FillMethod::Horizontal) {
                // The shift uses the full width, so it must come before the width shrinks. With x
                // 10, width 200 and a fill of 0.25, x becomes 160 and the width 50, which leaves
                // the right edge at 210.
                if (fillOrigin == 1) r.x += r.width * (1 - f);
                r.width *= f;
            } else {
                if (fillOrigin == 1) r.y += r.height * (1 - f);
                r.height *= f;
            }
            if (r.width <= 0 || r.height <= 0) return;
        }
        ctx.FillRect(m, r, c, cornerRadius);
        return;
    }
    Rect r = rect;
    // Fits the sprite's proportions inside the rect, centred. The size checks keep an empty sprite
    // from causing a division by zero.
    if (preserveAspect && sprite->width() > 0 && sprite->height() > 0) {
        float ar = static_cast<float>(sprite->width()) / static_cast<float>(sprite->height());
        // The rect is wider than the sprite, so the height decides. A square sprite in a 200x100
        // rect gets a width of 100 and moves right by 50.
        if (r.width / r.height > ar) {
            float w = r.height * ar;
            r.x += (r.width - w) / 2;
            r.width = w;
        } else {
            float h = r.width / ar;
            r.y += (r.height - h) / 2;
            r.height = h;
        }
    }
    switch (type) {
        case Type::Sliced:
            // The border scale is the inverse of the multiplier: 2 halves the borders. The floor
            // of 0.01 keeps a multiplier of 0 from dividing by zero and caps the scale at 100.
            ctx.DrawSliced(m, r, *sprite, sprite->border(), c, 1.f / std::max(0.01f, pixelsPerUnitMultiplier));
            break;
        case Type::Filled: {
            float f = std::clamp(fillAmount, 0.f, 1.f);
            if (f <= 0) return;
            // The texture window is cut by the same fraction as the rect, so a partial fill
            // uncovers the sprite instead of squeezing it. A fill of 0.25 from origin 1 shows u
            // from 0.75 to 1.
            Rect uv(0, 0, 1, 1);
            if (fillMethod == FillMethod::Horizontal) {
                if (fillOrigin == 1) {
                    r.x += r.width * (1 - f);
                    uv.x = 1 - f;
                }
                r.width *= f;
                uv.width = f;
            } else {
                if (fillOrigin == 1) {
                    r.y += r.height * (1 - f);
                    uv.y = 1 - f;
                }
                r.height *= f;
                uv.height = f;
            }
            ctx.DrawSprite(m, r, *sprite, uv, c);
            break;
        }
        default:
            ctx.DrawSprite(m, r, *sprite, Rect(0, 0, 1, 1), c);
    }
}

void Image::Transfer(PrefabArchive& a) {
    Graphic::Transfer(a);
    a.Field("sprite", sprite);
    a.Field("imageType", type);
    a.Field("fillMethod", fillMethod);
    a.Field("fillOrigin", fillOrigin);
    a.Field("fillAmount", fillAmount);
    a.Field("preserveAspect", preserveAspect);
    a.Field("cornerRadius", cornerRadius);
    a.Field("pixelsPerUnitMultiplier", pixelsPerUnitMultiplier);
    // The border belongs to the sprite, so the sprite field has to be transferred first. It is
    // stored as left, bottom, right, top. A zero border is saved as an empty list, and on loading
    // any list that does not have four entries leaves the sprite's border alone.
    std::vector<float> border;
    if (!a.IsLoading() && sprite && !sprite->border().IsZero())
        border = {sprite->border().left, sprite->border().bottom, sprite->border().right, sprite->border().top};
    a.Field("spriteBorder", border);
    if (a.IsLoading() && sprite && border.size() == 4) sprite->SetBorder({border[0], border[1], border[2], border[3]});
}

// ---- Text ----

void Text::Draw(DrawContext& ctx, const Matrix2D& m, Rect rect, float alpha) {
    if (_text.empty()) return;
    Color c = _color;
    c.a *= alpha;
    if (c.a <= 0) return;
    ctx.DrawText(m, rect, _text, settings, c);
}

// Text can spill out of its rect, so the result is the union of the rect and the box where the
// measured text lands.
Rect Text::DrawBounds(Rect rect) {
    if (_text.empty()) return rect;
    Vector2 sz = Fonts::Measure(_text, settings, settings.wrap ? rect.width : 0);
    // Pixel sizes round differently at other scales: keep a margin.
    const float pad = std::max(2.f, settings.fontSize * 0.15f);
    float w = sz.x + 2 * pad, h = sz.y + 2 * pad;
    // The alignment value counts nine positions row by row from the top left: 5 gives row 1,
    // column 2, the middle right.
    int row = static_cast<int>(settings.alignment) / 3, col = static_cast<int>(settings.alignment) % 3;
    // `w` already holds the padding on both sides, so the box is pushed out by one pad to keep the
    // text itself on the rect's edge. For a rect from 0 to 100, text 150 wide and a pad of 3, left
    // alignment spans -3 to 153 and right alignment -53 to 103.
    float x = col == 0 ? rect.x - pad : col == 1 ? rect.center().x - w / 2 : rect.xMax() - w + pad;
    float y = row == 0 ? rect.yMax() - h + pad : row == 1 ? rect.center().y - h / 2 : rect.yMin() - pad;
    float x0 = std::min(rect.xMin(), x), y0 = std::min(rect.yMin(), y);
    float x1 = std::max(rect.xMax(), x + w), y1 = std::max(rect.yMax(), y + h);
    return Rect::MinMax(x0, y0, x1, y1);
}

float Text::preferredWidth() {
    // Measures with wrapping off on a copy, so the answer does not depend on the current rect and
    // the real settings stay untouched.
    TextSettings t = settings;
    t.wrap = false;
    return Fonts::Measure(_text, t, 0).x;
}

float Text::preferredHeight() {
    RectTransform* rt = rectTransform();
    // Wrapped height follows from the current width, so the width has to be settled before this is
    // asked.
    float w = rt ? rt->rect().width : 0;
    return Fonts::Measure(_text, settings, settings.wrap ? w : 0).y;
}

void Text::Transfer(PrefabArchive& a) {
    Graphic::Transfer(a);
    a.Field("text", _text);
    a.Field("fontSize", settings.fontSize);
    a.Field("fontStyle", settings.fontStyle);
    a.Field("alignment", settings.alignment);
    a.Field("wrap", settings.wrap);
    a.Field("lineSpacing", settings.lineSpacing);
}

// ---- Canvas ----

const std::vector<Canvas*>& Canvas::AllEnabled() { return Canvases(); }

// Numbered once here and not in OnEnable, so switching a canvas off and on does not change its
// place among canvases that otherwise tie.
void Canvas::Awake() { _order = ++g_canvasOrder; }

void Canvas::OnEnable() {
    // Must be registered before UpdateRootCanvases, which only looks at this list.
    Canvases().push_back(this);
    EventSystem::Retain();
    UpdateRootCanvases();  // positions read before the first frame are already on screen
}

void Canvas::OnDisable() {
    std::erase(Canvases(), this);
    // Gives the rect back its own values, since the update loop no longer visits this canvas.
    if (auto* rt = GetComponent<RectTransform>()) rt->SetDriven(false);
    EventSystem::Release();
}

// Only enabled canvases above count, so a child of a disabled canvas acts as a root.
bool Canvas::isRootCanvas() const {
    for (GameObject* g = gameObject()->parent(); g; g = g->parent())
        if (auto* c = g->GetComponent<Canvas>(); c && c->enabled()) return false;
    return true;
}

// Walks to the very top instead of stopping at the first hit, so the outermost enabled canvas
// wins. With none above, the canvas is its own root.
Canvas* Canvas::rootCanvas() {
    Canvas* root = this;
    for (GameObject* g = gameObject()->parent(); g; g = g->parent())
        if (auto* c = g->GetComponent<Canvas>(); c && c->enabled()) root = c;
    return root;
}

void Canvas::UpdateRootCanvases() {
    const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    for (Canvas* c : Canvases()) {
        auto* rt = c->GetComponent<RectTransform>();
        if (!rt) continue;
        // Releases a rect that may have been driven earlier, before the canvas was nested or
        // switched to world space.
        if (c->renderMode == RenderMode::WorldSpace || !c->isRootCanvas()) {
            rt->SetDriven(false);
            continue;
        }
        // The scaler has to write its factor before scaleFactor() is read below.
        if (auto* scaler = c->GetComponent<CanvasScaler>(); scaler && scaler->enabled())
            c->SetScaleFactor(scaler->ComputeScaleFactor(w, h));
        const float f = c->scaleFactor();
        const Vector2 pv = rt->pivot();
        const float z = c->renderMode == RenderMode::ScreenSpaceCamera ? c->planeDistance : 0;
        // The size is in canvas units and the position in pixels. On a 1920x1080 screen with
        // factor 2 the rect is 960x540 units scaled by 2, and a centred pivot sits at (960, 540),
        // so the lower left corner lands on the origin.
        rt->SetDriven(true, {w / f, h / f}, {pv.x * w, pv.y * h, z}, f);
    }
}

void Canvas::Transfer(PrefabArchive& a) {
    a.Field("sortingOrder", sortingOrder);
    a.Field("planeDistance", planeDistance);
    a.Field("overrideSorting", overrideSorting);
    a.Field("renderMode", renderMode);
    a.Field("worldCamera", worldCamera);
}

// ---- CanvasScaler ----

float CanvasScaler::ComputeScaleFactor(float screenWidth, float screenHeight) const {
    if (uiScaleMode == ScaleMode::ConstantPixelSize) return scaleFactor;
    // The ratios below need a positive reference size.
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1;
    float lw = std::log2(screenWidth / referenceResolution.x);
    float lh = std::log2(screenHeight / referenceResolution.y);
    float m = std::clamp(matchWidthOrHeight, 0.f, 1.f);
    // Blending the logarithms treats doubling and halving as equal steps. With a width ratio of 2,
    // a height ratio of 0.5 and a match of 0.5, the logs 1 and -1 meet at 0 and the factor is 1,
    // where a plain average would give 1.25.
    return std::exp2(lw + (lh - lw) * m);
}

void CanvasScaler::OnEnable() { Canvas::UpdateRootCanvases(); }

void CanvasScaler::OnDisable() {
    // UpdateRootCanvases sets the factor only through an enabled scaler, so without this reset the
    // last one would stick.
    if (auto* c = GetComponent<Canvas>()) c->SetScaleFactor(1);
}

void CanvasScaler::Transfer(PrefabArchive& a) {
    a.Field("uiScaleMode", uiScaleMode);
    a.Field("referenceResolution", referenceResolution);
    a.Field("matchWidthOrHeight", matchWidthOrHeight);
    a.Field("scaleFactor", scaleFactor);
}

CanvasGroup::~CanvasGroup() {
    // `s_live` holds raw pointers that AnyHoldsBackInput follows, so a dying group has to leave
    // the list.
    if (auto it = std::find(s_live.begin(), s_live.end(), this); it != s_live.end()) s_live.erase(it);
}

bool CanvasGroup::AnyHoldsBackInput() {
    // Only the group that GetComponent returns for its object counts; a second one on the same
    // object is passed over.
    for (CanvasGroup* g : s_live)
        if (g->enabled() && !g->interactable && g->gameObject() && g->gameObject()->GetComponent<CanvasGroup>() == g) return true;
    return false;
}

void CanvasGroup::Update() {
    // Changes are found by comparing with the values last seen, so a flip there and back between
    // two updates goes unnoticed. Changes to alpha or blocksRaycasts do not raise the version.
    if (interactable == _seenInteractable && ignoreParentGroups == _seenIgnoreParentGroups) return;
    _seenInteractable = interactable;
    _seenIgnoreParentGroups = ignoreParentGroups;
    ++s_interactionVersion;
}

void CanvasGroup::Transfer(PrefabArchive& a) {
    a.Field("alpha", alpha);
    a.Field("interactable", interactable);
    a.Field("blocksRaycasts", blocksRaycasts);
    a.Field("ignoreParentGroups", ignoreParentGroups);
}

void Mask::Transfer(PrefabArchive& a) { a.Field("showMaskGraphic", showMaskGraphic); }

void Shadow::Transfer(PrefabArchive& a) {
    a.Field("effectColor", effectColor);
    a.Field("effectDistance", effectDistance);
}

void Outline::Transfer(PrefabArchive& a) {
    a.Field("effectColor", effectColor);
    a.Field("width", width);
}

}  // namespace engine
