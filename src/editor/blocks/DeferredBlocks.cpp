/*
 * Keeps one shared list of placeholders, entered in Awake and left through Leave, and joins two
 * kept sequences into one. Each entry knows its own index, so leaving needs no search. Kept items
 * are shared, so joining copies the chain it extends and writes only to the copies.
 */
#include "editor/blocks/DeferredBlocks.h"

#include <algorithm>

#include "platform/engine/scene/GameObject.h"
#include "platform/engine/ui/RectTransform.h"

namespace editor::blocks {

namespace {
// The item alone: its slots still hold what they held.
program::SerializableInstructionItemPtr Shallow(const program::SerializableInstructionItem& item) {
    auto copy = std::make_shared<program::SerializableInstructionItem>();
    copy->instructionItemType = item.instructionItemType;
    copy->x = item.x;
    copy->y = item.y;
    copy->slots = item.slots;
    copy->serializableInstructionItemData = item.serializableInstructionItemData;
    return copy;
}

std::vector<DeferredBlocks*>& Live() {
    static std::vector<DeferredBlocks*> live;
    return live;
}
}  // namespace

DeferredBlocks* DeferredBlocks::In(const engine::GameObject* anchor) {
    if (!anchor) return nullptr;
    for (const auto& child : anchor->children()) {
        if (child->IsDestroyPending()) continue;
        if (auto* d = child->GetComponent<DeferredBlocks>(); d && !d->IsDestroyed()) return d;
    }
    return nullptr;
}

const std::vector<DeferredBlocks*>& DeferredBlocks::All() { return Live(); }

void DeferredBlocks::Append(const DeferredBlocks& after) {
    using Link = program::Instruction::Link;
    if (!after.first) return;
    if (!first) {
        first = after.first;
    } else {
        auto head = Shallow(*first);
        // Walks to the end of the chain, copying each item before stepping onto it. With A, B kept
        // and C appended, the result is A', B', C: new A and B, while C is still the item `after`
        // holds.
        for (auto* at = head.get();;) {
            auto& next = at->Slot(Link::Subsequent);
            if (!next) {
                next = after.first;
                break;
            }
            next = Shallow(*next);
            at = next.get();
        }
        first = std::move(head);
    }
    blocks += after.blocks;
    auto* mine = engine::RectTransform::Of(gameObject());
    auto* theirs = engine::RectTransform::Of(after.gameObject());
    // The two stacks sit one above the other: 200 x 100 joined with 150 x 60 becomes 200 x 160.
    if (mine && theirs) mine->SetSizeDelta({std::max(mine->sizeDelta().x, theirs->sizeDelta().x), mine->sizeDelta().y + theirs->sizeDelta().y});
}

void DeferredBlocks::Awake() {
    _slot = Live().size();
    Live().push_back(this);
}

DeferredBlocks::~DeferredBlocks() { Leave(); }

void DeferredBlocks::OnDestroy() { Leave(); }

void DeferredBlocks::Leave() {
    auto& live = Live();
    // Makes a second call harmless: OnDestroy and the destructor both come here, and after the
    // first the index is out of range.
    if (_slot >= live.size() || live[_slot] != this) return;
    live[_slot] = live.back();
    // The moved entry must learn its new index, or its own Leave would miss it. When this is the
    // last entry, it moves onto itself.
    live[_slot]->_slot = _slot;
    live.pop_back();
    _slot = static_cast<size_t>(-1);
}

}  // namespace editor::blocks
