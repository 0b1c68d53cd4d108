#pragma once
// RenderLayer: draws its element's subtree into a screen-aligned layer texture, rebuilt only
// when something inside changes (GameObject::layerVersion), the element moves or the screen
// size changes. Children set excluded (the stack being dragged) do not go into the layer: they
// are drawn on top of it, in the order they were excluded, from their own caches, so moving them
// leaves the layer as it is. When the element's own graphic is an opaque plain rectangle that
// covers the layer, the layer is copied without blending. A layout may name it ("RenderLayer").
#include <cstdint>
#include <vector>

#include "platform/engine/scene/Component.h"
#include "platform/engine/scene/WeakRef.h"

namespace engine {

class PrefabArchive;

class RenderLayer : public Component {
public:
    unsigned UpdateMask() const override { return 0; }
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Transfer(PrefabArchive&) {}

    // `child` is any descendant of this element; excluded ones are drawn above the layer.
    void SetExcluded(GameObject* child, bool excluded);
    bool IsExcluded(const GameObject* child) const;
    // Live excluded descendants, in the order they were excluded.
    std::vector<GameObject*> excluded() const;

    uint64_t rebuildCount() const { return _rebuilds; }
    // Renderer use.
    uint64_t slot = 0;
    void CountRebuild() { ++_rebuilds; }

private:
    std::vector<WeakRef<GameObject>> _excluded;
    uint64_t _rebuilds = 0;
};

}  // namespace engine
