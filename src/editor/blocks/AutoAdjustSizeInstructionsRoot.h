#pragma once
// AutoAdjustSizeInstructionsRoot: sits on a slot anchor and sizes the anchor to what hangs in it.
// When the anchor's children change (the engine's children-changed event; nothing is polled) it
// sets its size to the bounding box, in its own coordinates, of its resting size (the size the
// layout gave it) and the rectangles of every block below it; its anchors stay. A change of size
// is passed on: the owning block lays itself out again (a C-shaped block's mouth grows), and
// that block's own anchor measures again, up to the block root.
// Inside a Batch (making many blocks at once, and the frame in which new blocks start) the
// anchors asked to measure wait and measure once each when it ends, deepest first, so a long
// stack costs once per block and not once per block and ancestor.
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
    // Measures again; true when the size changed (the owning block has then been told). In a
    // batch: false, measured when the batch ends.
    bool Adjust();

    // While one lives, measuring waits; the last to end measures what waits.
    class Batch {
    public:
        Batch();
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
    };
    // Opens a batch that ends when the blocks starting this frame have all started.
    static void BatchUntilStarted();
    engine::Vector2 restingSize() const { return _restingSize; }

    void Awake() override;
    void Transfer(engine::PrefabArchive&) {}

private:
    bool Measure();
    static void Flush();
    engine::RectTransform* _rect = nullptr;
    bool _waiting = false;
    size_t _waitingDepth = 0;  // objects above it while it waits
    engine::Vector2 _restingSize{};
};

}  // namespace editor::blocks
