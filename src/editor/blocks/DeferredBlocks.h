#pragma once
// DeferredBlocks: the rest of a sequence of a large program, kept as saved items until it comes
// near the view. It sits where the first of those blocks would sit (in the subsequent anchor of
// the last block made), sized to what the blocks are estimated to take; it draws nothing, meets
// nothing and is no block, so the sequence's walks end above it. The workspace makes its blocks
// when it nears the view, before a run or a download, and before a drop links blocks after it;
// saving and copying read its items as they are.
#include <cstddef>
#include <vector>

#include "platform/engine/scene/Component.h"
#include "program/ProjectFormat.h"

namespace engine {
class GameObject;
}

namespace editor::blocks {

class DeferredBlocks : public engine::Component {
public:
    unsigned UpdateMask() const override { return 0; }

    // The first block kept, with everything attached to it and what follows it.
    program::SerializableInstructionItemPtr first;
    size_t blocks = 0;  // blocks kept, nested ones included
    const void* owner = nullptr;  // the workspace that makes them

    // The one kept in a slot's anchor (a direct child, not being destroyed), or null.
    static DeferredBlocks* In(const engine::GameObject* anchor);
    // The items of `after` follow these (kept items are shared, so the sequence is copied along
    // its length, not changed); the size grows by `after`'s.
    void Append(const DeferredBlocks& after);
    // Every live one, in no particular order.
    static const std::vector<DeferredBlocks*>& All();

    ~DeferredBlocks() override;
    void Awake() override;
    void OnDestroy() override;

private:
    void Leave();
    size_t _slot = static_cast<size_t>(-1);
};

}  // namespace editor::blocks
