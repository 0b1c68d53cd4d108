/*
 * Keeps an ordered list of descendants left out of a layer, in step with the draw-excluded flag on
 * each. SetExcluded updates both together and OnDestroy resets both. Entries are weak references,
 * so excluded() skips objects already gone.
 */
#include "platform/engine/render/RenderLayer.h"

#include <algorithm>

#include "platform/engine/scene/GameObject.h"

namespace engine {

void RenderLayer::OnEnable() { gameObject()->MarkDrawDirty(); }
void RenderLayer::OnDisable() { gameObject()->MarkDrawDirty(); }

void RenderLayer::OnDestroy() {
    for (auto& ref : _excluded)
        if (GameObject* g = ref.get()) g->SetDrawExcluded(false);
    _excluded.clear();
}

void RenderLayer::SetExcluded(GameObject* child, bool excluded) {
    if (!child || child == gameObject()) return;
    // Only a descendant: one left out of another layer would be drawn by neither.
    GameObject* g = child->parent();
    while (g && g != gameObject()) g = g->parent();
    // Clearing still goes through for a child since moved elsewhere, so its flag can be reset.
    if (!g && excluded) return;
    // Removing the old entry first avoids duplicates and puts a re-excluded child last: A, B, then
    // A again gives B, A.
    _excluded.erase(std::remove_if(_excluded.begin(), _excluded.end(),
                                   [&](const WeakRef<GameObject>& r) { return !r || r.get() == child; }),
                    _excluded.end());
    if (excluded) _excluded.emplace_back(child);
    child->SetDrawExcluded(excluded);
}

bool RenderLayer::IsExcluded(const GameObject* child) const {
    for (auto& r : _excluded)
        if (r.get() == child) return true;
    return false;
}

std::vector<GameObject*> RenderLayer::excluded() const {
    std::vector<GameObject*> out;
    for (auto& r : _excluded)
        if (GameObject* g = r.get()) out.push_back(g);
    return out;
}

}  // namespace engine
