#include "editor/blocks/AutoAdjustSizeInstructionsRoot.h"

#include <algorithm>
#include <cmath>

#include "editor/blocks/InstructionItemBase.h"
#include "platform/engine/scene/Scene.h"
#include "platform/engine/scene/WeakRef.h"
#include "platform/engine/ui/RectTransform.h"

namespace editor::blocks {

namespace {
int g_batches = 0;
bool g_untilStarted = false;
struct Waiting {
    size_t depth;
    engine::WeakRef<AutoAdjustSizeInstructionsRoot> anchor;
};
std::vector<Waiting> g_waiting;  // a heap, deepest on top
// The anchor measuring in Flush and its depth: a change it passes up asks the anchors above it.
const AutoAdjustSizeInstructionsRoot* g_measuring = nullptr;
size_t g_measuringDepth = 0;
// How far above the measuring anchor one asked during Flush is looked for (a block and its anchor
// are a few elements apart).
constexpr size_t NEAR_LEVELS = 32;
bool Shallower(const Waiting& a, const Waiting& b) { return a.depth < b.depth; }
bool HoldsBlock(const engine::GameObject& anchor) {
    for (const auto& ch : anchor.children())
        if (!ch->IsDestroyPending() && ch->activeSelf() && ch->GetComponent<InstructionItemBase>()) return true;
    return false;
}
}  // namespace

AutoAdjustSizeInstructionsRoot::Batch::Batch() { ++g_batches; }

AutoAdjustSizeInstructionsRoot::Batch::~Batch() {
    if (--g_batches == 0 && !g_untilStarted) Flush();
}

void AutoAdjustSizeInstructionsRoot::BatchUntilStarted() {
    if (g_untilStarted) return;
    g_untilStarted = true;
    engine::Scene::Current().CallAfterStart([] {
        g_untilStarted = false;
        if (g_batches == 0) Flush();
    });
}

void AutoAdjustSizeInstructionsRoot::Flush() {
    // What measuring passes up (an owner laid out, its anchor asked) joins the queue.
    ++g_batches;
    while (!g_waiting.empty()) {
        std::pop_heap(g_waiting.begin(), g_waiting.end(), Shallower);
        auto* a = g_waiting.back().anchor.get();
        g_waiting.pop_back();
        if (!a || a->IsDestroyed()) continue;
        a->_waiting = false;
        g_measuring = a;
        g_measuringDepth = a->_waitingDepth;
        a->Measure();
        g_measuring = nullptr;
    }
    --g_batches;
}

void AutoAdjustSizeInstructionsRoot::Awake() {
    _rect = GetComponent<engine::RectTransform>();
    if (_rect) _restingSize = _rect->size();
}

bool AutoAdjustSizeInstructionsRoot::Adjust() {
    if (g_batches > 0 || g_untilStarted) {
        if (!_waiting && _rect) {
            _waiting = true;
            // Counted up to the nearest anchor above that waits too (blocks start from the top
            // of a stack down, so that is the one just above): not up the whole stack each time.
            // Asked by the anchor measuring below it (a change passed up the stack): its depth
            // less the levels between, so passing a change up a long stack does not climb the
            // whole stack at each anchor.
            size_t depth = 0;
            bool known = false;
            if (g_measuring) {
                size_t up = 0;
                for (engine::GameObject* g = g_measuring->gameObject(); g && up <= NEAR_LEVELS; g = g->parent(), ++up)
                    if (g == gameObject()) {
                        known = up <= g_measuringDepth;
                        depth = known ? g_measuringDepth - up : 0;
                        break;
                    }
            }
            for (engine::GameObject* g = gameObject()->parent(); g && !known; g = g->parent()) {
                ++depth;
                if (auto* above = g->GetComponent<AutoAdjustSizeInstructionsRoot>(); above && above->_waiting) {
                    depth += above->_waitingDepth;
                    break;
                }
            }
            _waitingDepth = depth;
            g_waiting.push_back({depth, engine::WeakRef<AutoAdjustSizeInstructionsRoot>(this)});
            std::push_heap(g_waiting.begin(), g_waiting.end(), Shallower);
        }
        return false;
    }
    return Measure();
}

bool AutoAdjustSizeInstructionsRoot::Measure() {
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
    // Each block hanging here, and the anchors of its slots: they are sized to what hangs in
    // them (measured before this one), so the blocks further down need not be visited.
    auto cover = [&](engine::RectTransform* r) {
        engine::Vector3 corners[4];
        r->GetWorldCorners(corners);
        for (const auto& c : corners) {
            const engine::Vector2 p = _rect->InverseTransformPoint(c);
            x0 = std::min(x0, p.x);
            x1 = std::max(x1, p.x);
            y0 = std::min(y0, p.y);
            y1 = std::max(y1, p.y);
        }
    };
    for (const auto& child : gameObject()->children()) {
        auto* block = child->GetComponent<InstructionItemBase>();
        if (!block || child->IsDestroyPending() || !child->activeSelf()) continue;
        cover(block->rectTransform());
        for (const auto& part : child->children())
            if (auto* anchor = part->GetComponent<AutoAdjustSizeInstructionsRoot>(); anchor && anchor->_rect && !part->IsDestroyPending())
                if (part->activeSelf() && HoldsBlock(*part)) cover(anchor->_rect);
    }
    const engine::Vector2 size{std::round(x1 - x0), std::round(y1 - y0)};
    const engine::Vector2 now = _rect->size();
    if (std::abs(now.x - size.x) < 0.5f && std::abs(now.y - size.y) < 0.5f) return false;
    _rect->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Horizontal, size.x);
    _rect->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Vertical, size.y);
    for (engine::GameObject* g = gameObject()->parent(); g; g = g->parent())
        if (auto* owner = g->GetComponent<InstructionItemBase>()) {
            // What follows a block does not shape it: only the anchors above measure again.
            if (owner->Anchor(InstructionItemBase::Link::Subsequent) == _rect)
                owner->PassResizeUp();
            else
                owner->OnSlotResized();
            break;
        }
    return true;
}

}  // namespace editor::blocks
