#pragma once
// RenderCache: makes its element a cache boundary. The renderer draws the element and its
// subtree once into a texture at the current scale and copies that texture in later frames,
// until something inside changes (a rect, colour, text, active flag, children, components:
// GameObject::drawVersion) or the element's scale, turn, sub-pixel offset or inherited opacity
// does. Moving the element keeps the texture. A layout may name it ("RenderCache"); no fields.
// Subtrees larger than RenderLimits::MAX_CACHE_PIXELS are drawn directly.
#include <cstdint>

#include "platform/engine/scene/Component.h"

namespace engine {

class PrefabArchive;

class RenderCache : public Component {
public:
    unsigned UpdateMask() const override { return 0; }
    void OnEnable() override;
    void OnDisable() override;
    void Transfer(PrefabArchive&) {}

    // How often the renderer rebuilt the texture (tests check that moves reuse it).
    uint64_t rebuildCount() const { return _rebuilds; }
    // Renderer use: the texture slot it keeps for this element (0 = none yet).
    uint64_t slot = 0;
    void CountRebuild() { ++_rebuilds; }

private:
    uint64_t _rebuilds = 0;
};

}  // namespace engine
