#pragma once
// AutoAdjustSizeInstructionsRoot: sits on a slot anchor and sizes the anchor to what hangs in it.
// When the anchor's children change (the engine's children-changed event; nothing is polled) it
// sets its size to the bounding box, in its own coordinates, of its resting size (the size the
// layout gave it) and the rectangles of every block below it; its anchors stay. A change of size
// is passed on: the owning block lays itself out again (a C-shaped block's mouth grows), and
// that block's own anchor measures again, up to the block root.
#include "platform/engine/scene/Component.h"
#include "platform/engine/ui/Geometry.h"

namespace engine {
class RectTransform;
class PrefabArchive;
}  // namespace engine

namespace editor::blocks {

class AutoAdjustSizeInstructionsRoot : public engine::Component {
public:
    unsigned UpdateMask() const override { return 0; }

    void OnTransformChildrenChanged() override { Adjust(); }
    // Measures again; true when the size changed (the owning block has then been told).
    bool Adjust();
    engine::Vector2 restingSize() const { return _restingSize; }

    void Awake() override;
    void Transfer(engine::PrefabArchive&) {}

private:
    engine::RectTransform* _rect = nullptr;
    engine::Vector2 _restingSize{};
};

}  // namespace editor::blocks
