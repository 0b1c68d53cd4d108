#pragma once
// BoxCollider: a box on an element for ray hits from the UI camera (views use it to catch
// touches as a whole). `size` and `center` are in the element's units around its pivot; z is
// the depth extent and does not matter to the orthographic UI camera.
#include "platform/engine/scene/Component.h"
#include "platform/engine/core/Geometry.h"

namespace engine {

class PrefabArchive;

class BoxCollider : public Component {
public:
    unsigned UpdateMask() const override { return 0; }
    Vector3 size{100, 100, 1};
    Vector3 center{};
    void OnEnable() override;
    void OnDisable() override;
    void Transfer(PrefabArchive& a);
};

}  // namespace engine
