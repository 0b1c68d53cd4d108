/*
 * Turns the canvas hierarchy into a flat list of graphics in drawing order. CollectAt first sizes
 * the root canvases and applies layouts, then visits each sorting canvas depth first, handing
 * opacity, clipping and input flags down from parent to child. For a hit test it prunes with
 * subtree bounds, which are built bottom-up and cached in each element's draw record. A nested
 * canvas with its own sorting is left out of its parent's walk and visited in its own turn.
 */
#include "platform/engine/ui/UiTree.h"

#include <algorithm>

#include "platform/engine/ui/Camera.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/LayoutGroup.h"
#include "platform/engine/ui/RectTransform.h"

namespace engine {

namespace {

// Stands for "could be anywhere". It is finite, so sums and transforms of such a rect still give
// ordinary numbers.
constexpr float kHugeBounds = 1e7f;
constexpr size_t kManyChildren = 256;

// Negative width marks "nothing". A rect of width zero still counts as a place.
bool BoundsEmpty(const Rect& b) { return b.width < 0; }

Rect BoundsUnion(const Rect& a, const Rect& b) {
    // Empty rects must be dropped first, or their 0 and -1 coordinates would stretch the union to
    // the origin.
    if (BoundsEmpty(a)) return b;
    if (BoundsEmpty(b)) return a;
    return Rect::MinMax(std::min(a.xMin(), b.xMin()), std::min(a.yMin(), b.yMin()), std::max(a.xMax(), b.xMax()), std::max(a.yMax(), b.yMax()));
}

// All four corners are needed because a rotation can make any of them the extreme. The result is
// the upright box around the shape: a 10x10 square turned by 45 degrees gives one about 14.1 wide.
Rect BoundsTransformed(const Matrix2D& m, const Rect& b) {
    if (BoundsEmpty(b)) return b;
    Vector2 p[4] = {m.Apply({b.xMin(), b.yMin()}), m.Apply({b.xMax(), b.yMin()}), m.Apply({b.xMin(), b.yMax()}), m.Apply({b.xMax(), b.yMax()})};
    float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (auto& q : p) {
        x0 = std::min(x0, q.x);
        x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y);
        y1 = std::max(y1, q.y);
    }
    return Rect::MinMax(x0, y0, x1, y1);
}

// What an element inherits from those above it. Visit takes it by value, so changes reach the
// children but not the siblings.
struct State {
    float alpha = 1;
    bool clipped = false;
    Rect clip;
    bool blocks = true;
    bool interactable = true;
};

// `at`: world point the caller hit-tests; subtrees whose bounds miss it are skipped whole.
void Visit(GameObject* go, Canvas* sorting, int mask, State st, std::vector<UiItem>& out, bool isStart, const Vector2* at) {
    if (!go->activeInHierarchy()) return;
    if (at)
        if (auto* r = go->GetComponent<RectTransform>(); r && !UiTree::SubtreeWorldBounds(go, r).Contains(*at)) return;
    RectTransform* rt = nullptr;
    CanvasGroup* group = nullptr;
    bool masks = false, showMaskGraphic = true;
    Canvas* canvas = nullptr;
    // Marks where this object's own items begin. Components come in any order, so graphics are
    // listed at once and completed after the loop, when the rect, group and masks are known.
    size_t firstGraphic = out.size();
    for (auto& sp : go->components()) {
        Component* c = sp.get();
        if (c->IsDestroyed()) continue;
        if (auto* g = GameObject::As<Graphic>(c)) {
            if (g->enabled()) {
                UiItem item;
                item.graphic = g;
                out.push_back(item);
            }
        } else if (auto* r = GameObject::As<RectTransform>(c)) {
            rt = r;
        } else if (auto* cg = GameObject::As<CanvasGroup>(c)) {
            if (cg->enabled()) group = cg;
        } else if (auto* cv = GameObject::As<Canvas>(c)) {
            if (cv->enabled()) canvas = cv;
        } else if (auto* m = GameObject::As<RectMask2D>(c)) {
            masks = masks || m->enabled();
        } else if (auto* mk = GameObject::As<Mask>(c)) {
            if (mk->enabled()) {
                masks = true;
                showMaskGraphic = mk->showMaskGraphic;
            }
        }
    }
    // A nested canvas that sorts on its own is drawn in its own turn.
    if (!isStart && canvas && canvas->overrideSorting) {
        // Takes back the graphics just added; they are listed when the canvas has its own turn as
        // the start object.
        out.resize(firstGraphic);
        return;
    }
    if (group) {
        st.alpha = group->ignoreParentGroups ? group->alpha : st.alpha * group->alpha;
        st.interactable = st.interactable && group->interactable;
        st.blocks = st.blocks && group->blocksRaycasts;
    }
    // One bit per layer. Graphics on a layer the camera leaves out stay in the list, marked as not
    // visible.
    const bool visible = (mask >> go->layer()) & 1;
    // Without a RectTransform the object's own graphics have no place and are dropped, but its
    // children are still visited.
    if (!rt) {
        out.resize(firstGraphic);
    } else {
        for (size_t i = firstGraphic; i < out.size(); ++i) {
            UiItem& it = out[i];
            it.rt = rt;
            it.canvas = sorting;
            it.alpha = st.alpha;
            it.clipped = st.clipped;
            it.clip = st.clip;
            it.blocksRaycasts = st.blocks && it.graphic->raycastTarget;
            it.interactable = st.interactable;
            it.visible = visible;
            it.drawGraphic = showMaskGraphic;
        }
        // Runs after the object's own items are filled in, so a mask clips its children and not
        // its own graphic. Nested masks narrow the clip to the overlap.
        if (masks) {
            Rect r = rt->worldRect();
            st.clip = st.clipped ? st.clip.Intersect(r) : r;
            st.clipped = true;
        }
    }
    // Children follow their parent in the list, and later siblings follow earlier ones, so they
    // are drawn on top.
    for (size_t i = 0; i < go->childCount(); ++i) Visit(go->GetChild(i), sorting, mask, st, out, false, at);
}

State StateAbove(GameObject* go) {
    // Groups and masks above a nested canvas still apply to it.
    State st;
    std::vector<GameObject*> chain;
    // Collected from the nearest parent upwards, then walked in reverse, because a group's
    // ignoreParentGroups must override the alpha gathered from outside it.
    for (GameObject* g = go->parent(); g; g = g->parent()) chain.push_back(g);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        GameObject* g = *it;
        if (auto* cg = g->GetComponent<CanvasGroup>(); cg && cg->enabled()) {
            st.alpha = cg->ignoreParentGroups ? cg->alpha : st.alpha * cg->alpha;
            st.interactable = st.interactable && cg->interactable;
            st.blocks = st.blocks && cg->blocksRaycasts;
        }
        bool m = false;
        if (auto* rm = g->GetComponent<RectMask2D>(); rm && rm->enabled()) m = true;
        if (auto* mk = g->GetComponent<Mask>(); mk && mk->enabled()) m = true;
        if (m)
            if (auto* rt = g->GetComponent<RectTransform>()) {
                Rect r = rt->worldRect();
                st.clip = st.clipped ? st.clip.Intersect(r) : r;
                st.clipped = true;
            }
    }
    return st;
}

}  // namespace

std::vector<Canvas*> UiTree::SortedCanvases() {
    std::vector<Canvas*> list;
    for (Canvas* c : Canvas::AllEnabled())
        if (c->gameObject()->activeInHierarchy() && c->isSortingRoot()) list.push_back(c);
    // Earlier in the list means drawn further back: lower sortingOrder first, then the larger
    // planeDistance, so that the nearer canvas covers the farther one, then the older canvas.
    std::stable_sort(list.begin(), list.end(), [](Canvas* a, Canvas* b) {
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        if (a->planeDistance != b->planeDistance) return a->planeDistance > b->planeDistance;
        return a->creationOrder() < b->creationOrder();
    });
    return list;
}

void UiTree::Collect(std::vector<UiItem>& out) { CollectAt(out, nullptr); }

void UiTree::CollectAt(std::vector<UiItem>& out, const Vector2* screen) {
    out.clear();
    // The order matters: layouts work from the root sizes, and the bounds and mask rects read
    // during the visit need finished layouts.
    Canvas::UpdateRootCanvases();
    LayoutGroup::ApplyAll();
    for (Canvas* c : SortedCanvases()) {
        Camera* cam = c->camera();
        // A canvas without a camera shows the UI layer alone.
        int mask = cam ? cam->cullingMask : (1 << LAYER_UI);
        State st = c->isRootCanvas() ? State{} : StateAbove(c->gameObject());
        Vector2 world;
        // Without a camera, screen and world coordinates are the same.
        if (screen) world = cam ? cam->ScreenToWorldPoint({screen->x, screen->y, 0}).xy() : *screen;
        Visit(c->gameObject(), c, mask, st, out, true, screen ? &world : nullptr);
    }
}


// Everything the subtree may draw, in the element's own units (cached per draw version and
// rect: an unchanged subtree costs one comparison).
Rect UiTree::SubtreeLocalBounds(GameObject* go, RectTransform* rt) {
    auto& rec = rt->drawRecord;
    Rect rect = rt->rect();
    // Version 0 means nothing has been cached yet. The rect is compared as well because the bounds
    // are computed from it.
    if (rec.boundsVersion == go->drawVersion() && rec.boundsVersion != 0 && rec.boundsRect == rect) return rec.localBounds;
    Rect b(0, 0, -1, -1);
    if (go->activeInHierarchy()) {
        bool masks = false;
        Rect own(0, 0, -1, -1);
        Vector2 shadow{};
        bool hasShadow = false;
        for (auto& sp : go->components()) {
            Component* c = sp.get();
            if (c->IsDestroyed() || !c->enabled()) continue;
            if (auto* g = GameObject::As<Graphic>(c)) own = BoundsUnion(own, g->DrawBounds(rect));
            else if (GameObject::As<RectMask2D>(c) || GameObject::As<Mask>(c)) masks = true;
            else if (auto* sh = GameObject::As<Shadow>(c)) { shadow = sh->effectDistance; hasShadow = true; }
        }
        // A shadow adds a shifted copy of the graphics' box: an offset of (3, -3) on a 100x100 box
        // at the origin gives x from 0 to 103 and y from -3 to 100.
        if (hasShadow && !BoundsEmpty(own)) own = BoundsUnion(own, Rect(own.x + shadow.x, own.y + shadow.y, own.width, own.height));
        Rect kids(0, 0, -1, -1);
        // A mask keeps its children inside its rect, and an element with very many children
        // (a workspace's stacks) is not worth a union that one moved child redoes: both take
        // their rect (or everything) without looking at the children, who are tested one by one.
        if (masks && go->childCount() > 0) kids = rect;
        else if (go->childCount() > kManyChildren) kids = Rect(-kHugeBounds, -kHugeBounds, 2 * kHugeBounds, 2 * kHugeBounds);
        for (auto& ch : go->children()) {
            if (masks || go->childCount() > kManyChildren) break;
            GameObject* cg = ch.get();
            if (!cg->activeInHierarchy()) continue;
            auto* crt = RectTransform::Of(cg);
            if (!crt) {
                // A child without a RectTransform cannot report bounds, though its descendants may
                // draw. Taking everything keeps the subtree from being skipped, and nothing can
                // widen it further, so the loop ends.
                kids = Rect(-kHugeBounds, -kHugeBounds, 2 * kHugeBounds, 2 * kHugeBounds);
                break;
            }
            Rect cb = SubtreeLocalBounds(cg, crt);
            if (BoundsEmpty(cb)) continue;
            Vector3 lp = crt->localPosition();
            // Brings the child's bounds from its own units into this element's before they are
            // joined.
            Matrix2D lm = Matrix2D::TRS(lp, crt->localRotation(), {crt->localScale().x, crt->localScale().y});
            kids = BoundsUnion(kids, BoundsTransformed(lm, cb));
        }
        if (masks && !BoundsEmpty(kids)) {
            // With a mask `kids` is the rect itself, so what this settles is a mask of zero size,
            // whose children count as nothing.
            kids = kids.Intersect(rect);
            if (kids.width <= 0 || kids.height <= 0) kids = Rect(0, 0, -1, -1);
        }
        b = BoundsUnion(own, kids);
    }
    // Stored for inactive objects too, so their empty result is also answered from the cache.
    rec.boundsVersion = go->drawVersion();
    rec.localBounds = b;
    rec.boundsRect = rect;
    return b;
}

Rect UiTree::SubtreeWorldBounds(GameObject* go, RectTransform* rt) {
    Rect lb = SubtreeLocalBounds(go, rt);
    // Empty has to be returned as it is: the margin would turn a width of -1 into 1, a real box.
    if (BoundsEmpty(lb)) return lb;
    Rect wb = BoundsTransformed(rt->localToWorld(), lb);
    return Rect(wb.x - 1, wb.y - 1, wb.width + 2, wb.height + 2);
}

}  // namespace engine
