#pragma once
// RunningStateIndicator: the running frame. Sized to its sibling "instruction" plus 8 units each
// way (4 on every side, centred pivot) each time it is shown and whenever the block lays itself out.
#include "platform/engine/scene/Component.h"

namespace engine {
class RectTransform;
class PrefabArchive;
}  // namespace engine

namespace editor::blocks {

class RunningStateIndicator : public engine::Component {
public:
    static constexpr float MARGIN = 8;
    unsigned UpdateMask() const override { return 0; }
    void Refit();
    void OnEnable() override { Refit(); }
    void Transfer(engine::PrefabArchive&) {}

private:
    engine::RectTransform* _rect = nullptr;
    engine::RectTransform* _instruction = nullptr;
};

}  // namespace editor::blocks
