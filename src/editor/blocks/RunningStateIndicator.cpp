/*
 * Sizes this element around its sibling "instruction", caching both lookups. Until both are found
 * a call changes nothing, and the next one looks again.
 */
#include "editor/blocks/RunningStateIndicator.h"

#include "platform/engine/ui/RectTransform.h"

namespace editor::blocks {

void RunningStateIndicator::Refit() {
    if (!_rect) _rect = GetComponent<engine::RectTransform>();
    if (!_instruction && gameObject()->parent())
        if (engine::GameObject* sibling = gameObject()->parent()->Find("instruction"))
            _instruction = sibling->GetComponent<engine::RectTransform>();
    if (!_rect || !_instruction) return;
    const engine::Vector2 size = _instruction->size();
    // With both anchors at one point, the size delta is the full size: 100 by 40 becomes 108 by
    // 48.
    _rect->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    _rect->SetSizeDelta({size.x + MARGIN, size.y + MARGIN});
}

}  // namespace editor::blocks
