/*
 * Turns a record's position into a lit block by two lookups: _map gives the instruction at that
 * position, and _blocks gives the block of that instruction. Begin fills both tables and End
 * empties them, so OnRecord does nothing outside a run. Blocks are held by weak references that
 * are read again at each use, and the light helpers accept null.
 */
#include "app/virtualrobot/BlockLights.h"

#include "editor/blocks/InstructionItemBase.h"
#include "editor/blocks/InstructionRunningStateIndicator.h"
#include "editor/workspace/ScratchProgrammingView.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/ui/RectTransform.h"

namespace app::virtualrobot {

namespace {
void SetLit(editor::blocks::InstructionItemBase* b, bool on) {
    if (auto* indicator = b ? b->runningStateIndicator() : nullptr) indicator->SetRunningState(on);
}
void SetInert(editor::blocks::InstructionItemBase* b, bool on) {
    if (auto* indicator = b ? b->runningStateIndicator() : nullptr) indicator->SetInert(on);
}
}  // namespace

void BlockLights::Begin(std::vector<const program::Instruction*> recordMap,
                        const std::vector<const program::Instruction*>& inert) {
    // Has to come before the tables are replaced, as End still needs the old _lit and _marked to
    // put the last run's lights out.
    End();
    _map = std::move(recordMap);
    auto* view = editor::workspace::ScratchProgrammingView::Current();
    if (!view || !view->blockRoot()) {
        _map.clear();
        return;
    }
    for (auto* b : view->blockRoot()->gameObject()->GetComponentsInChildren<Item>(true)) {
        // A block waiting for its destruction is still in the tree and must not take an
        // instruction's entry.
        if (b->gameObject()->IsDestroyPending()) continue;
        if (auto x = b->Instruction()) _blocks[x.get()] = engine::WeakRef<Item>(b);
    }
    for (const auto* x : inert)
        if (Item* b = Find(x)) {
            SetInert(b, true);
            _marked.emplace_back(b);
        }
}

// Null for a null instruction, one without a block on the screen, or a block that has gone since
// Begin.
BlockLights::Item* BlockLights::Find(const program::Instruction* x) const {
    if (!x) return nullptr;
    auto it = _blocks.find(x);
    return it == _blocks.end() ? nullptr : it->second.get();
}

void BlockLights::OnRecord(size_t position) {
    if (position >= _map.size()) return;
    Item* b = Find(_map[position]);
    if (!b) return;  // the header, the name and the end record have no block
    Item* before = _lit.get();
    // Several records in a row can belong to one block; it then stays lit without going off and
    // on.
    if (before == b) return;
    SetLit(before, false);
    SetLit(b, true);
    _lit = engine::WeakRef<Item>(b);
}

void BlockLights::End() {
    SetLit(_lit.get(), false);
    _lit = engine::WeakRef<Item>();
    for (auto& m : _marked) SetInert(m.get(), false);
    _marked.clear();
    _blocks.clear();
    _map.clear();
}

BlockLights::Item* BlockLights::lit() const { return _lit.get(); }

std::vector<BlockLights::Item*> BlockLights::marked() const {
    std::vector<Item*> out;
    for (const auto& m : _marked)
        if (Item* b = m.get()) out.push_back(b);
    return out;
}

}  // namespace app::virtualrobot
