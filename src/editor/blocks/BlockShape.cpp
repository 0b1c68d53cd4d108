#include "editor/blocks/BlockShape.h"

#include <algorithm>
#include <vector>
#include <cmath>

#include "editor/blocks/InstructionItemBase.h"
#include "editor/blocks/RunningStateIndicator.h"
#include "editor/drag/AdsorbCollider.h"
#include "platform/engine/prefab/PrefabArchive.h"
#include "platform/engine/render/DrawContext.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Selectable.h"
#include "platform/engine/ui/Text.h"

namespace editor::blocks {

using engine::Color;
using engine::Rect;
using engine::Vector2;

namespace {

// Width of a header element: a label is as wide as its text, anything else keeps its size.
float ItemWidth(engine::RectTransform* item) {
    auto* text = item->GetComponent<engine::Text>();
    if (text && !item->GetComponent<engine::Selectable>()) return std::ceil(text->preferredWidth());
    return item->size().x;
}

void Poly(engine::DrawContext& ctx, const engine::Matrix2D& m, Color c, std::initializer_list<Vector2> pts) {
    ctx.FillConvex(m, pts.begin(), static_cast<int>(pts.size()), c);
}

// A bar from y0 (bottom) to y1 (top), x0..x1, with a notch cut into its top edge and/or a tab
// under its bottom edge, outer corners cut by CORNER.
void NotchedBar(engine::DrawContext& ctx, const engine::Matrix2D& m, Color c, float x0, float x1, float y0, float y1,
                bool notch, bool tab, bool roundTop = false) {
    using S = BlockShape;
    const float k = S::CORNER, d = S::NOTCH_DEPTH, s = S::NOTCH_SLANT;
    const float n0 = x0 + S::NOTCH_LEFT, n1 = n0 + S::NOTCH_WIDTH;
    const float r = std::min(18.f, (y1 - y0) / 2);
    const float top = notch ? y1 - d : (roundTop ? y1 - r : y1);
    // Main part (below the notch line), bottom corners cut.
    Poly(ctx, m, c, {{x0, y0 + k}, {x0 + k, y0}, {x1 - k, y0}, {x1, y0 + k}, {x1, top}, {x0, top}});
    if (notch) {
        Poly(ctx, m, c, {{x0, top}, {x0, y1 - k}, {x0 + k, y1}, {n0, y1}, {n0 + s, top}});
        Poly(ctx, m, c, {{n1 - s, top}, {n1, y1}, {x1 - k, y1}, {x1, y1 - k}, {x1, top}});
    } else if (roundTop) {
        Poly(ctx, m, c, {{x0, top}, {x0 + r * 0.3f, y1 - r * 0.3f}, {x0 + r, y1}, {x1 - r, y1}, {x1 - r * 0.3f, y1 - r * 0.3f},
                         {x1, top}});
    }
    if (tab) Poly(ctx, m, c, {{n0, y0}, {n1, y0}, {n1 - s, y0 - d}, {n0 + s, y0 - d}});
}

// The arm under a mouth, from yb (bottom) to yt (top), with the notch where the mouth's last
// block puts its tab; the last arm (the foot) carries the block's own tab.
void NotchedBarArm(engine::DrawContext& ctx, const engine::Matrix2D& m, Color c, float x0, float ax, float x1, float yb, float yt,
                   bool last) {
    using S = BlockShape;
    const float k = S::CORNER, d = S::NOTCH_DEPTH, s = S::NOTCH_SLANT;
    const float n0 = ax + S::NOTCH_LEFT, n1 = n0 + S::NOTCH_WIDTH;
    const float top = yt - d;
    const float kl = last ? k : 0;
    Poly(ctx, m, c, {{x0, yb + kl}, {x0 + kl, yb}, {x1 - k, yb}, {x1, yb + k}, {x1, top}, {x0, top}});
    Poly(ctx, m, c, {{x0, top}, {x0, yt}, {n0, yt}, {n0 + s, top}});
    Poly(ctx, m, c, {{n1 - s, top}, {n1, yt}, {x1 - k, yt}, {x1, yt - k}, {x1, top}});
    if (last) {
        const float t0 = x0 + S::NOTCH_LEFT, t1 = t0 + S::NOTCH_WIDTH;
        Poly(ctx, m, c, {{t0, yb}, {t1, yb}, {t1 - s, yb - d}, {t0 + s, yb - d}});
    }
}

}  // namespace

void BlockShape::Relayout(InstructionItemBase& block) {
    engine::RectTransform* blockRect = block.rectTransform();
    if (!blockRect) return;
    // Header height: the tallest row element plus padding, at least the finger target.
    float headerH = HEADER_MIN_HEIGHT;
    for (auto* item : row)
        if (item && item->gameObject()->activeSelf()) headerH = std::max(headerH, item->size().y + 2 * SPACING);
    float x = (shape == Shape::Condition) ? PADDING + headerH / 4 : PADDING;
    bool first = true;
    for (auto* item : row) {
        if (!item || !item->gameObject()->activeSelf()) continue;
        if (!first) x += SPACING;
        first = false;
        const float w = ItemWidth(item);
        const Vector2 size = item->size();
        item->SetAnchors({0, 1}, {0, 1});
        if (item->size().x != w) item->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Horizontal, w);
        const Vector2 p = item->pivot();
        item->SetAnchoredPosition({x + p.x * w, -headerH / 2 + (p.y - 0.5f) * size.y});
        x += w;
    }
    x += (shape == Shape::Condition) ? PADDING + headerH / 4 : PADDING;
    float width = std::max(minWidth, x);
    for (auto* label : armLabels)
        if (label) width = std::max(width, PADDING + ItemWidth(label) + PADDING);

    float height = headerH;
    _mouths.clear();
    if (shape == Shape::Container) {
        float y = headerH;
        for (auto slot : {InstructionItemBase::Link::IfTrue, InstructionItemBase::Link::IfFalse, InstructionItemBase::Link::Loop}) {
            engine::RectTransform* anchor = block.Anchor(slot);
            if (!anchor) continue;
            if (!_mouths.empty()) {
                engine::RectTransform* label = _mouths.size() <= armLabels.size() ? armLabels[_mouths.size() - 1] : nullptr;
                if (label && label->gameObject()->activeSelf()) {
                    const float armH = std::max(FOOT_HEIGHT, label->size().y + 2 * ARM_LABEL_PADDING);
                    const float w = ItemWidth(label);
                    label->SetAnchors({0, 1}, {0, 1});
                    if (label->size().x != w) label->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Horizontal, w);
                    const Vector2 p = label->pivot();
                    label->SetAnchoredPosition({PADDING + p.x * w, -y - armH / 2 + (p.y - 0.5f) * label->size().y});
                    y += armH;
                } else {
                    y += FOOT_HEIGHT;
                }
            }
            anchor->SetAnchors({0, 1}, {0, 1});
            anchor->SetAnchoredPosition({ARM_WIDTH + anchor->pivot().x * anchor->size().x,
                                         -y - (1 - anchor->pivot().y) * anchor->size().y});
            const float h = std::max(MOUTH_MIN_HEIGHT, anchor->size().y);
            _mouths.push_back({y, h});
            y += h;
        }
        height = y + FOOT_HEIGHT;
    }
    blockRect->SetSize({width, height});
    // The block's own snap areas: not those of the blocks in its slots (a long stack holds all
    // the blocks after it).
    std::vector<engine::GameObject*> todo(1, block.gameObject());
    while (!todo.empty()) {
        engine::GameObject* g = todo.back();
        todo.pop_back();
        if (auto* area = g->GetComponent<drag::AdsorbCollider>(); area && area->instructionItemBase == &block) area->RefreshHitBox();
        for (const auto& ch : g->children())
            if (!ch->GetComponent<InstructionItemBase>()) todo.push_back(ch.get());
    }
    for (const auto& ch : block.gameObject()->children())
        if (auto* frame = ch->GetComponent<RunningStateIndicator>()) frame->Refit();
}

bool BlockShape::HitTest(Vector2 local) {
    engine::RectTransform* rt = rectTransform();
    if (_mouths.empty() || !rt) return true;
    const Rect r = rt->rect();
    if (local.x < r.xMin() + ARM_WIDTH) return true;
    const float fromTop = r.yMax() - local.y;
    for (const auto& mouth : _mouths)
        if (fromTop > mouth.top && fromTop < mouth.top + mouth.height) return false;
    return true;
}

void BlockShape::Transfer(engine::PrefabArchive& a) {
    Graphic::Transfer(a);
    a.Field("shape", shape);
    a.Field("minWidth", minWidth);
    a.Field("row", row);
    a.Field("armLabels", armLabels);
    a.Field("shadeColor", shadeColor);
}

void BlockShape::Draw(engine::DrawContext& ctx, const engine::Matrix2D& m, Rect rect, float alpha) {
    Color shade = shadeColor;
    shade.a *= alpha;
    if (dropShadow) DrawBody(ctx, m, Rect(rect.x + DROP_SHADOW, rect.y - DROP_SHADOW, rect.width, rect.height), shade);
    // The edge: the body in a darker shade of its colour, EDGE units larger all round.
    Color edge(_color.r * EDGE_SHADE, _color.g * EDGE_SHADE, _color.b * EDGE_SHADE, _color.a * alpha);
    DrawBody(ctx, m, Rect(rect.x - EDGE, rect.y - EDGE, rect.width + 2 * EDGE, rect.height + 2 * EDGE), edge);
    Color c = _color;
    c.a *= alpha;
    DrawBody(ctx, m, rect, c);
}

void BlockShape::DrawBody(engine::DrawContext& ctx, const engine::Matrix2D& m, Rect r, Color c) {
    const float x0 = r.xMin(), x1 = r.xMax(), y0 = r.yMin(), y1 = r.yMax();
    switch (shape) {
        case Shape::Statement:
            NotchedBar(ctx, m, c, x0, x1, y0, y1, true, true);
            break;
        case Shape::Head:
            NotchedBar(ctx, m, c, x0, x1, y0, y1, false, true, true);
            break;
        case Shape::Container: {
            if (_mouths.empty()) {
                NotchedBar(ctx, m, c, x0, x1, y0, y1, true, true);
                break;
            }
            // Header arm with the outer notch, and the tab that reaches into the first mouth.
            const float top = y1;
            const float armBottom = y1 - _mouths.front().top;
            NotchedBar(ctx, m, c, x0, x1, armBottom, top, true, false);
            const float ax = x0 + ARM_WIDTH;
            for (size_t i = 0; i < _mouths.size(); ++i) {
                const float mouthTop = y1 - _mouths[i].top, mouthBottom = mouthTop - _mouths[i].height;
                // The inner tab hangs from the arm above the mouth, where the first block's notch sits.
                Poly(ctx, m, c, {{ax + NOTCH_LEFT, mouthTop}, {ax + NOTCH_LEFT + NOTCH_WIDTH, mouthTop},
                                 {ax + NOTCH_LEFT + NOTCH_WIDTH - NOTCH_SLANT, mouthTop - NOTCH_DEPTH},
                                 {ax + NOTCH_LEFT + NOTCH_SLANT, mouthTop - NOTCH_DEPTH}});
                // Left bar beside the mouth.
                Poly(ctx, m, c, {{x0, mouthBottom}, {ax, mouthBottom}, {ax, mouthTop}, {x0, mouthTop}});
                const float nextTop = (i + 1 < _mouths.size()) ? y1 - _mouths[i + 1].top : y0;
                const bool last = i + 1 == _mouths.size();
                // The arm under the mouth (the foot for the last one): notched where the mouth's
                // last block puts its tab.
                NotchedBarArm(ctx, m, c, x0, ax, x1, nextTop, mouthBottom, last);
            }
            break;
        }
        case Shape::Condition: {
            const float h = y1 - y0, e = h / 2;
            const float mid = (y0 + y1) / 2;
            Poly(ctx, m, c, {{x0, mid}, {x0 + e / 2, y0}, {x1 - e / 2, y0}, {x1, mid}, {x1 - e / 2, y1}, {x0 + e / 2, y1}});
            break;
        }
        case Shape::Value:
            ctx.FillRect(m, r, c, (y1 - y0) / 2);
            break;
    }
}

}  // namespace editor::blocks
