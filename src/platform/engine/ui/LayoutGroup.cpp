/*
 * Positions the active children of an element in a column, a row or a grid, and can then size the
 * element to its content. Enabled groups register in one shared list, which ApplyAll works through
 * from the shallowest element down. Each Apply collects the children, hands them to Place one by
 * one, then passes the needed size to Fit and returns it.
 */
#include "platform/engine/ui/LayoutGroup.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/engine/scene/PrefabArchive.h"
#include "platform/engine/ui/RectTransform.h"

namespace engine {

namespace {
std::vector<LayoutGroup*>& Groups() {
    static std::vector<LayoutGroup*> v;
    return v;
}

int Depth(GameObject* g) {
    int d = 0;
    for (; g; g = g->parent()) ++d;
    return d;
}

// Keeps the child order. Inactive children, those waiting to be destroyed and those without a
// RectTransform take up no slot and no spacing.
std::vector<RectTransform*> ActiveChildren(GameObject* go) {
    std::vector<RectTransform*> out;
    for (auto& ch : go->children())
        if (ch->activeSelf() && !ch->IsDestroyPending())
            if (auto* rt = ch->GetComponent<RectTransform>()) out.push_back(rt);
    return out;
}

// Runs after the children are placed. Place anchors them to the top-left corner, so resizing the
// element here does not shift them against that corner.
void Fit(LayoutGroup* g, RectTransform* rt, Vector2 need) {
    auto* f = g->GetComponent<ContentSizeFitter>();
    if (!f || !f->enabled()) return;
    if (f->horizontalFit == ContentSizeFitter::FitMode::PreferredSize) rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, need.x);
    if (f->verticalFit == ContentSizeFitter::FitMode::PreferredSize) rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, need.y);
}
}  // namespace

void LayoutGroup::OnEnable() { Groups().push_back(this); }
void LayoutGroup::OnDisable() { std::erase(Groups(), this); }

void LayoutGroup::ApplyAll() {
    if (Groups().empty()) return;
    auto list = Groups();
    // A parent group may set the width or height that a child group then reads, so parents go
    // first. The stable sort keeps registration order at equal depth.
    std::stable_sort(list.begin(), list.end(), [](LayoutGroup* a, LayoutGroup* b) { return Depth(a->gameObject()) < Depth(b->gameObject()); });
    for (LayoutGroup* g : list)
        if (g->gameObject()->activeInHierarchy()) g->Apply();
}

RectTransform* LayoutGroup::Rt() { return GetComponent<RectTransform>(); }

// y grows upwards, so the distance from the top is negated, and the pivot's share of the size is
// added. With pivot (0.5, 0.5), x 10, yFromTop 20, w 100 and h 40 the anchored position is (60,
// -40).
void LayoutGroup::Place(RectTransform* c, float x, float yFromTop, float w, float h) {
    c->SetAnchors({0, 1}, {0, 1});
    c->SetSizeDelta({w, h});
    Vector2 pv = c->pivot();
    c->SetAnchoredPosition({x + pv.x * w, -(yFromTop + (1 - pv.y) * h)});
}

void LayoutGroup::Transfer(PrefabArchive& a) {
    a.Field("paddingLeft", paddingLeft);
    a.Field("paddingRight", paddingRight);
    a.Field("paddingTop", paddingTop);
    a.Field("paddingBottom", paddingBottom);
    a.Field("childControlWidth", childControlWidth);
    a.Field("childControlHeight", childControlHeight);
}

Vector2 VerticalLayoutGroup::Apply() {
    RectTransform* rt = Rt();
    if (!rt) return {};
    const float innerW = rt->rect().width - paddingLeft - paddingRight;
    float y = paddingTop, maxW = 0;
    auto kids = ActiveChildren(gameObject());
    for (size_t i = 0; i < kids.size(); ++i) {
        // Read before Place replaces the anchors, so a stretched child keeps the size it had
        // resolved to.
        Vector2 s = kids[i]->rect().size();
        float w = childControlWidth ? innerW : s.x;
        Place(kids[i], paddingLeft, y, w, s.y);
        // With top and bottom padding 10, spacing 5 and heights 30 and 40, y runs 10, 45, 85 and
        // the needed height is 95.
        y += s.y + (i + 1 < kids.size() ? spacing : 0);
        maxW = std::max(maxW, w);
    }
    Vector2 need{maxW + paddingLeft + paddingRight, y + paddingBottom};
    Fit(this, rt, need);
    return need;
}

void VerticalLayoutGroup::Transfer(PrefabArchive& a) {
    LayoutGroup::Transfer(a);
    a.Field("spacing", spacing);
}

Vector2 HorizontalLayoutGroup::Apply() {
    RectTransform* rt = Rt();
    if (!rt) return {};
    const float innerH = rt->rect().height - paddingTop - paddingBottom;
    float x = paddingLeft, maxH = 0;
    auto kids = ActiveChildren(gameObject());
    for (size_t i = 0; i < kids.size(); ++i) {
        Vector2 s = kids[i]->rect().size();
        float h = childControlHeight ? innerH : s.y;
        Place(kids[i], x, paddingTop, s.x, h);
        x += s.x + (i + 1 < kids.size() ? spacing : 0);
        maxH = std::max(maxH, h);
    }
    Vector2 need{x + paddingRight, maxH + paddingTop + paddingBottom};
    Fit(this, rt, need);
    return need;
}

void HorizontalLayoutGroup::Transfer(PrefabArchive& a) {
    LayoutGroup::Transfer(a);
    a.Field("spacing", spacing);
}

Vector2 GridLayoutGroup::Apply() {
    RectTransform* rt = Rt();
    if (!rt) return {};
    auto kids = ActiveChildren(gameObject());
    int cols = constraintCount;
    if (cols <= 0) {
        float innerW = rt->rect().width - paddingLeft - paddingRight;
        // n cells need n * cell + (n - 1) * spacing, hence the extra spacing on top: inner width
        // 320, cell 100 and spacing 10 give 330 / 110 = 3 columns. The inner max prevents a zero
        // divisor.
        cols = std::max(1, static_cast<int>(std::floor((innerW + spacing.x) / std::max(1.f, cellSize.x + spacing.x))));
    }
    for (size_t i = 0; i < kids.size(); ++i) {
        int col = static_cast<int>(i) % cols, row = static_cast<int>(i) / cols;
        Place(kids[i], paddingLeft + col * (cellSize.x + spacing.x), paddingTop + row * (cellSize.y + spacing.y), cellSize.x, cellSize.y);
    }
    // Rounds up: 7 children in 3 columns need (7 + 2) / 3 = 3 rows.
    int rows = kids.empty() ? 0 : (static_cast<int>(kids.size()) + cols - 1) / cols;
    int usedCols = std::min(cols, static_cast<int>(kids.size()));
    Vector2 need{paddingLeft + paddingRight + usedCols * cellSize.x + std::max(0, usedCols - 1) * spacing.x,
                 paddingTop + paddingBottom + rows * cellSize.y + std::max(0, rows - 1) * spacing.y};
    Fit(this, rt, need);
    return need;
}

void GridLayoutGroup::Transfer(PrefabArchive& a) {
    LayoutGroup::Transfer(a);
    a.Field("cellSize", cellSize);
    a.Field("spacing", spacing);
    a.Field("constraintCount", constraintCount);
}

void ContentSizeFitter::Transfer(PrefabArchive& a) {
    a.Field("horizontalFit", horizontalFit);
    a.Field("verticalFit", verticalFit);
}

}  // namespace engine
