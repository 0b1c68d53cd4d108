#include "editor/blocks/AutoAdjustSizeInstructionsRoot.h"

#include <algorithm>
#include <cmath>

#include "editor/blocks/InstructionItemBase.h"
#include "platform/engine/ui/RectTransform.h"

namespace editor::blocks {

void AutoAdjustSizeInstructionsRoot::Awake() {
    _rect = GetComponent<engine::RectTransform>();
    if (_rect) _restingSize = _rect->size();
}

bool AutoAdjustSizeInstructionsRoot::Adjust() {
    if (!_rect || gameObject()->IsDestroyPending()) return false;
    // An attached block hangs from the anchor's top-left corner.
    for (const auto& child : gameObject()->children())
        if (auto* block = child->GetComponent<InstructionItemBase>(); block && !child->IsDestroyPending()) {
            engine::RectTransform* r = block->rectTransform();
            r->SetAnchors({0, 1}, {0, 1});
            const engine::Vector2 pivot = r->pivot(), size = r->size();
            r->SetAnchoredPosition({pivot.x * size.x, -(1 - pivot.y) * size.y});
        }
    const engine::Rect own = _rect->rect();
    float x0 = own.xMin(), y1 = own.yMax();
    float x1 = x0 + _restingSize.x, y0 = y1 - _restingSize.y;
    for (auto* block : gameObject()->GetComponentsInChildren<InstructionItemBase>()) {
        if (block->gameObject()->IsDestroyPending()) continue;
        engine::Vector3 corners[4];
        block->rectTransform()->GetWorldCorners(corners);
        for (const auto& c : corners) {
            const engine::Vector2 p = _rect->InverseTransformPoint(c);
            x0 = std::min(x0, p.x);
            x1 = std::max(x1, p.x);
            y0 = std::min(y0, p.y);
            y1 = std::max(y1, p.y);
        }
    }
    const engine::Vector2 size{std::round(x1 - x0), std::round(y1 - y0)};
    const engine::Vector2 now = _rect->size();
    if (std::abs(now.x - size.x) < 0.5f && std::abs(now.y - size.y) < 0.5f) return false;
    _rect->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Horizontal, size.x);
    _rect->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Vertical, size.y);
    for (engine::GameObject* g = gameObject()->parent(); g; g = g->parent())
        if (auto* owner = g->GetComponent<InstructionItemBase>()) {
            owner->OnSlotResized();
            break;
        }
    return true;
}

}  // namespace editor::blocks
