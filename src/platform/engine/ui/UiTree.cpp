#include "platform/engine/ui/UiTree.h"

#include <algorithm>

#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/LayoutGroup.h"
#include "platform/engine/ui/RectTransform.h"

namespace engine {

namespace {

struct State {
    float alpha = 1;
    bool clipped = false;
    Rect clip;
    bool blocks = true;
    bool interactable = true;
};

void Visit(GameObject* go, Canvas* sorting, int mask, State st, std::vector<UiItem>& out, bool isStart) {
    if (!go->activeInHierarchy()) return;
    RectTransform* rt = nullptr;
    CanvasGroup* group = nullptr;
    bool masks = false, showMaskGraphic = true;
    Canvas* canvas = nullptr;
    size_t firstGraphic = out.size();
    for (auto& sp : go->components()) {
        Component* c = sp.get();
        if (c->IsDestroyed()) continue;
        if (auto* g = dynamic_cast<Graphic*>(c)) {
            if (g->enabled()) {
                UiItem item;
                item.graphic = g;
                out.push_back(item);
            }
        } else if (auto* r = dynamic_cast<RectTransform*>(c)) {
            rt = r;
        } else if (auto* cg = dynamic_cast<CanvasGroup*>(c)) {
            if (cg->enabled()) group = cg;
        } else if (auto* cv = dynamic_cast<Canvas*>(c)) {
            if (cv->enabled()) canvas = cv;
        } else if (auto* m = dynamic_cast<RectMask2D*>(c)) {
            masks = masks || m->enabled();
        } else if (auto* mk = dynamic_cast<Mask*>(c)) {
            if (mk->enabled()) {
                masks = true;
                showMaskGraphic = mk->showMaskGraphic;
            }
        }
    }
    // A nested canvas that sorts on its own is drawn in its own turn.
    if (!isStart && canvas && canvas->overrideSorting) {
        out.resize(firstGraphic);
        return;
    }
    if (group) {
        st.alpha = group->ignoreParentGroups ? group->alpha : st.alpha * group->alpha;
        st.interactable = st.interactable && group->interactable;
        st.blocks = st.blocks && group->blocksRaycasts;
    }
    const bool visible = (mask >> go->layer()) & 1;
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
        if (masks) {
            Rect r = rt->worldRect();
            st.clip = st.clipped ? st.clip.Intersect(r) : r;
            st.clipped = true;
        }
    }
    for (size_t i = 0; i < go->childCount(); ++i) Visit(go->GetChild(i), sorting, mask, st, out, false);
}

State StateAbove(GameObject* go) {
    // Groups and masks above a nested canvas still apply to it.
    State st;
    std::vector<GameObject*> chain;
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
    std::stable_sort(list.begin(), list.end(), [](Canvas* a, Canvas* b) {
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        if (a->planeDistance != b->planeDistance) return a->planeDistance > b->planeDistance;
        return a->creationOrder() < b->creationOrder();
    });
    return list;
}

void UiTree::Collect(std::vector<UiItem>& out) {
    out.clear();
    Canvas::UpdateRootCanvases();
    LayoutGroup::ApplyAll();
    for (Canvas* c : SortedCanvases()) {
        Camera* cam = c->camera();
        int mask = cam ? cam->cullingMask : (1 << LAYER_UI);
        State st = c->isRootCanvas() ? State{} : StateAbove(c->gameObject());
        Visit(c->gameObject(), c, mask, st, out, true);
    }
}

}  // namespace engine
