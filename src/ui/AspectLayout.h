#pragma once
// AspectLayout: a second placement of an element for portrait screens (taller than wide). The
// element's own rect is its landscape placement; the portrait fields replace anchors, pivot,
// position and size while the screen is portrait. Checks the screen size once per frame (two
// integer compares) and touches the rect only when the orientation changes.
#include "platform/engine/prefab/ComponentRegistry.h"
#include "platform/engine/scene/Component.h"
#include "platform/engine/ui/Geometry.h"

namespace engine {
class PrefabArchive;
}

namespace ui {

class AspectLayout : public engine::Component {
public:
    engine::Vector2 portraitAnchorMin{0.5f, 0.5f};
    engine::Vector2 portraitAnchorMax{0.5f, 0.5f};
    engine::Vector2 portraitPivot{0.5f, 0.5f};
    engine::Vector2 portraitPosition{0, 0};
    engine::Vector2 portraitSize{100, 100};

    static bool ScreenIsPortrait();
    bool portraitApplied() const { return _portrait == 1; }

    void Awake() override;
    void LateUpdate() override { Apply(); }
    unsigned UpdateMask() const override { return kLateUpdate; }
    // Places the element for the current orientation (now, not waiting for the frame's end).
    void Apply();
    void Transfer(engine::PrefabArchive& a);

private:
    struct Placement {
        engine::Vector2 anchorMin, anchorMax, pivot, position, size;
    };
    Placement _landscape{};
    int _portrait = -1;  // -1 not placed yet, 0 landscape, 1 portrait
};

BB_REGISTER_COMPONENT(AspectLayout);

}  // namespace ui
