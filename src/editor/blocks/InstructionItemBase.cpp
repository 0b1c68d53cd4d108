/*
 * Gives a block its behaviour in the editor, with the scene hierarchy as the record of the
 * program: what a slot holds is whatever block is found under that slot's anchor. Saving, loading
 * flags and layout all work from that. Gestures arrive through the drag component's delegates and
 * run states through the instruction's; both are joined in Awake and left in OnDestroy. During a
 * drag the block remembers one touched snap area, and a change of size travels upward from the
 * block to the anchor that holds it.
 */
#include "editor/blocks/InstructionItemBase.h"

#include "editor/blocks/AutoAdjustSizeInstructionsRoot.h"
#include "editor/blocks/BlockDrawing.h"
#include "editor/blocks/BlockShape.h"
#include "editor/blocks/DeferredBlocks.h"
#include "editor/blocks/InstructionRunningStateIndicator.h"
#include "editor/drag/AdsorbCollider.h"
#include "editor/drag/AdsorbTargetRules.h"
#include "editor/drag/InstructionItemDrag.h"
#include "editor/drag/InstructionItemDrop.h"
#include "editor/workspace/BlockWorkspace.h"
#include "host/RecvDataManager.h"
#include "platform/engine/prefab/PrefabArchive.h"
#include "platform/engine/ui/RectTransform.h"
#include "program/ScratchProgrammingController.h"
#include "program/ScratchProgrammingProxy.h"
#include "shell/DebugUtil.h"

namespace editor::blocks {

using program::Instruction;

namespace {
// The first block among the active descendants of `root` (depth first, child order), skipping
// blocks about to be destroyed.
InstructionItemBase* FirstBlockUnder(const engine::GameObject* root) {
    // A child is tested before its own descendants, so the outermost block on a path is found and
    // not one nested in its slots. An inactive child hides everything below it. A DeferredBlocks
    // placeholder is no block, so a slot holding only that gives null.
    for (const auto& child : root->children()) {
        if (!child->activeInHierarchy() || child->IsDestroyPending()) continue;
        if (auto* b = child->GetComponent<InstructionItemBase>()) return b;
        if (auto* b = FirstBlockUnder(child.get())) return b;
    }
    return nullptr;
}
}  // namespace

// Null means that the block has no such slot. Callers rely on this: layout skips the mouth,
// SlotItem reports nothing and saving leaves the slot unset.
engine::RectTransform* InstructionItemBase::Anchor(Link slot) const {
    switch (slot) {
        case Link::Condition: return ifConditionInstructionRoot;
        case Link::IfTrue: return ifTrueInstructionRoot;
        case Link::IfFalse: return ifFalseInstructionRoot;
        case Link::Loop: return loopInstructionRoot;
        case Link::Operand1: return operand1InstructionRoot;
        case Link::Operand2: return operand2InstructionRoot;
        case Link::Subsequent: return subsequentInstructionRoot;
    }
    return nullptr;
}

// Searched afresh on each call and not cached, so moving a block to another parent is enough to
// change what both slots report. An anchor already destroyed counts as an empty slot.
InstructionItemBase* InstructionItemBase::SlotItem(Link slot) const {
    engine::RectTransform* anchor = Anchor(slot);
    if (!anchor || anchor->IsDestroyed()) return nullptr;
    return FirstBlockUnder(anchor->gameObject());
}

void InstructionItemBase::SetSlotItem(Link slot, InstructionItemBase* item) {
    switch (slot) {
        case Link::Condition: SetIfConditionInstructionItem(item); break;
        case Link::IfTrue: SetIfTrueInstructionItem(item); break;
        case Link::IfFalse: SetIfFalseInstructionItem(item); break;
        case Link::Loop: SetLoopInstructionItem(item); break;
        case Link::Operand1: SetOperand1InstructionItem(item); break;
        case Link::Operand2: SetOperand2InstructionItem(item); break;
        case Link::Subsequent: SetSubsequentInstructionItem(item); break;
    }
}

namespace {
void Attach(engine::RectTransform* anchor, InstructionItemBase* item) {
    // A null item leaves the slot as it is, so passing null does not empty it. Nothing here moves
    // out a block that already sits in the anchor; SlotItem then reports the first one in child
    // order.
    if (!anchor || !item) return;
    item->gameObject()->SetParent(anchor->gameObject());
}
}  // namespace

void InstructionItemBase::SetIfConditionInstructionItem(InstructionItemBase* item) { Attach(ifConditionInstructionRoot, item); }
void InstructionItemBase::SetIfFalseInstructionItem(InstructionItemBase* item) { Attach(ifFalseInstructionRoot, item); }
void InstructionItemBase::SetIfTrueInstructionItem(InstructionItemBase* item) { Attach(ifTrueInstructionRoot, item); }
void InstructionItemBase::SetLoopInstructionItem(InstructionItemBase* item) { Attach(loopInstructionRoot, item); }
void InstructionItemBase::SetOperand1InstructionItem(InstructionItemBase* item) { Attach(operand1InstructionRoot, item); }
void InstructionItemBase::SetOperand2InstructionItem(InstructionItemBase* item) { Attach(operand2InstructionRoot, item); }
void InstructionItemBase::SetSubsequentInstructionItem(InstructionItemBase* item) { Attach(subsequentInstructionRoot, item); }

void InstructionItemBase::AssembleInstructionRecursively() { program::InstructionTreeAssembler::Assemble(*this); }

// Fills in the type, the position and the slots, but no parameter data. A following block sits in
// the Subsequent slot of the one before, so the recursion goes one level deeper for each block of
// a sequence as well as for each nesting.
program::SerializableInstructionItemPtr InstructionItemBase::GetSerializableInstructionItem() {
    auto item = std::make_shared<program::SerializableInstructionItem>();
    item->instructionItemType = instructionItemType;
    if (engine::RectTransform* rect = rectTransform()) {
        // +0: a block resting at -0 would write "-0", which reads back as 0.
        item->x = rect->anchoredPosition().x + 0.0f;
        item->y = rect->anchoredPosition().y + 0.0f;
    }
    // Counts through the slots by number, which needs the Link values to run from 0 to SLOT_COUNT
    // - 1 without gaps.
    for (int i = 0; i < SLOT_COUNT; ++i) {
        const auto slot = static_cast<Link>(i);
        // A block that has been made comes before a placeholder in the same slot. The
        // placeholder's items are shared with the result, not copied, so changing them through the
        // result would change what is still kept.
        if (InstructionItemBase* child = SlotItem(slot)) item->Slot(slot) = child->GetSerializableInstructionItem();
        else if (DeferredBlocks* kept = DeferredBlocks::In(Anchor(slot) ? Anchor(slot)->gameObject() : nullptr))
            item->Slot(slot) = kept->first;  // the blocks not made yet, as they were read
    }
    return item;
}

// An empty string means that the writer gave no text, so callers must not take it for a saved
// block.
std::string InstructionItemBase::GetJsonString() {
    auto item = GetSerializableInstructionItem();
    std::optional<std::string> text = program::ProjectJson::WriteNestedItem(*item);
    if (!text) {
        shell::DebugUtil::MyLogError("block too large to write as nested text: {0}", instructionItemType);
        return {};
    }
    return *text;
}

void InstructionItemBase::SetSerializableInstructionItemData(const program::SerializableInstructionItemData&) {
    // The base reads nothing from the data; its arrival alone means that defaults are no longer
    // wanted.
    shouldLoadDefaultData = false;
}

// Reaches the blocks that exist at the time of the call. Those still kept in a DeferredBlocks have
// no component to mark and are passed over.
void InstructionItemBase::SetDoNotLoadDefaultDataRecursively() {
    for (int i = 0; i < SLOT_COUNT; ++i)
        if (InstructionItemBase* child = SlotItem(static_cast<Link>(i))) child->SetDoNotLoadDefaultDataRecursively();
    shouldLoadDefaultData = false;
}

// The blocks in the slots are children of this object, so they go with it. SlotItem skips an
// object whose destruction is pending, so the slot that held this block can read as empty before
// the object is gone.
void InstructionItemBase::Remove() { engine::GameObject::Destroy(gameObject()); }

// ---- handlers ----

void InstructionItemBase::OnDragBeginHandler(engine::PointerEventData&) {
    if (auto* view = scratchProgrammingView()) view->OnBeginEditInstruction(this);
}

void InstructionItemBase::OnDragEndHandler(engine::PointerEventData& e) { drag::InstructionItemDrop::Drop(*this, e); }

void InstructionItemBase::OnClickHandler(engine::PointerEventData&) {
    // A tap runs a block only if it is a placed instance, the program is not locked and a
    // connection is up. A missing proxy counts as unlocked, while a missing RecvDataManager counts
    // as not connected.
    if (initType() != InstructionItemInitType::Instance) return;
    auto* proxy = program::ScratchProgrammingProxy::instance();
    if (proxy && proxy->IsLocked()) return;
    auto* recv = host::RecvDataManager::instance();
    if (!recv || !recv->IsConnected()) return;
    program::InstructionPtr instruction = Instruction();
    if (!instruction) return;
    workspace::BlockWorkspace* view = scratchProgrammingView();
    // The result bubble is for a condition lying loose on the block root. One that sits in another
    // block's slot has an anchor as its parent and gets none.
    if (isCondition && view && view->blockRoot() && gameObject()->parent() == view->blockRoot()->gameObject()) {
        // One bubble for this run: the handler leaves the list when it is called.
        static uint64_t nextBubble = 0;
        // The number sets this run's entry apart from others of the same block: two quick taps add
        // entries 1 and 2, and each later removes its own.
        const uint64_t id = ++nextBubble;
        // The entry may be called after the block is gone, so it holds the block weakly. The
        // instruction is held weakly too, because it stores this entry and a strong pointer would
        // keep it alive in a circle.
        engine::WeakRef<InstructionItemBase> self(this);
        std::weak_ptr<program::Instruction> weakInstruction = instruction;
        const void* target = this;
        instruction->onExecuteCompleteDelegate.Add(program::Instruction::OnExecuteCompleteDelegate::Keyed(
            target, id, [self, weakInstruction, target, id](float result) {
                // Comes before the check on the block, so the entry leaves the list even if the
                // block no longer exists. The entry is found by target and id, so an empty
                // function will do, and target serves only as a key that is not dereferenced.
                if (auto i = weakInstruction.lock())
                    i->onExecuteCompleteDelegate.Remove(program::Instruction::OnExecuteCompleteDelegate::Keyed(target, id, {}));
                InstructionItemBase* block = self.get();
                if (!block) return;
                if (auto* v = block->scratchProgrammingView()) v->ShowSensorResult(block->rectTransform(), result);
            }));
    }
    // Brings the instruction links in line with the blocks now in the slots before anything runs.
    // The bubble entry is already in place by then, so a result that arrives during Execute is not
    // missed.
    AssembleInstructionRecursively();
    instruction->Execute();
}

void InstructionItemBase::OnLongPressHandler(engine::PointerEventData& e) {
    if (auto* view = scratchProgrammingView()) view->ShowCopyPasteMenu(e, this);
}

void InstructionItemBase::OnDragIntoRubbishBin() {
    // Links are assembled first so that exactly what hangs on this block is stopped.
    AssembleInstructionRecursively();
    // Stopping comes before Remove, while the block and its links are still whole. The robot is
    // told to stop even when this block has no instruction.
    if (program::InstructionPtr instruction = Instruction()) instruction->StopRecursively();
    if (auto* controller = program::ScratchProgrammingController::instance()) controller->TellRobotStopExecution();
    Remove();
}

void InstructionItemBase::OnInstructionExecuteStartHandler() {
    if (auto* indicator = runningStateIndicator()) indicator->SetRunningState(true);
}

void InstructionItemBase::OnInstructionExecuteCompleteHandler(float) {
    if (auto* indicator = runningStateIndicator()) indicator->SetRunningState(false);
}

// ---- snap areas ----

void InstructionItemBase::OnAdsorbColliderTouch(drag::AdsorbCollider* self, drag::AdsorbCollider* other) {
    if (!self || !other) return;
    InstructionItemBase* otherBlock = other->instructionItemBase;
    // Areas of one block do not attract each other, and two areas that both lack a block also end
    // here.
    if (self->instructionItemBase == otherBlock) return;
    // Only the block being dragged looks for a target; for a resting one, the other area's
    // highlight is put out.
    if (!IsDragging()) {
        other->Hide();
        return;
    }
    // One target at a time: the first accepted area stays until it is cleared, so later touches do
    // not replace it.
    if (touchedAdsorbCollider.get()) return;
    if (!otherBlock) return;
    // A block held directly in one of these slots travels with the dragged one, so it cannot be
    // the place to drop it.
    for (Link slot : {Link::Condition, Link::IfTrue, Link::IfFalse, Link::Loop, Link::Operand1, Link::Operand2})
        if (SlotItem(slot) == otherBlock) return;
    if (!drag::AdsorbTargetRules::Accepts(self->adsorbColliderType, other->adsorbColliderType, *otherBlock)) return;
    touchedAdsorbCollider = other;
    other->Highlight(this);
}

void InstructionItemBase::OnAdsorbColliderSeparate(drag::AdsorbCollider*, drag::AdsorbCollider* other) {
    if (!IsDragging()) return;
    // Frees the single place for a target, so that the next touch can be accepted.
    touchedAdsorbCollider = nullptr;
    if (other) other->Hide();
}

// ---- surroundings ----

engine::RectTransform* InstructionItemBase::rectTransform() {
    if (!_rect) _rect = GetComponent<engine::RectTransform>();
    return _rect;
}

InstructionItemInitType InstructionItemBase::initType() const {
    // Without a drag component the block counts as a template, and so does one whose Awake has not
    // run yet. Taps are then ignored, and Start takes the template path.
    return _instructionItemDrag ? _instructionItemDrag->instructionItemType : InstructionItemInitType::Template;
}

workspace::BlockWorkspace* InstructionItemBase::scratchProgrammingView() {
    // Searches upward only while no live workspace is known, so a block made outside one finds it
    // on a later call. Once found, it is kept even if the block moves to another parent.
    if (!_scratchProgrammingView.get()) {
        for (engine::GameObject* g = gameObject() ? gameObject()->parent() : nullptr; g; g = g->parent())
            if (auto* w = g->GetComponent<workspace::BlockWorkspace>()) {
                _scratchProgrammingView = w;
                break;
            }
    }
    return _scratchProgrammingView.get();
}

IValueKeypad* InstructionItemBase::numpad() {
    if (!_numpad)
        if (auto* view = scratchProgrammingView()) _numpad = view->numpad();
    return _numpad;
}

InstructionRunningStateIndicator* InstructionItemBase::runningStateIndicator() const {
    return _instructionRunningStateIndicator.get();
}

bool InstructionItemBase::IsDragging() const { return _instructionItemDrag && _instructionItemDrag->isDragging; }

void InstructionItemBase::OnSlotResized() {
    if (auto* body = gameObject()->GetComponentInChildren<BlockShape>(true);
        body && body->gameObject()->parent() == gameObject())
        body->Relayout(*this);
    PassResizeUp();
}

void InstructionItemBase::PassResizeUp() {
    // The anchor this block hangs in measures again (and so on up to the block root).
    for (engine::GameObject* g = gameObject()->parent(); g; g = g->parent())
        if (auto* anchor = g->GetComponent<AutoAdjustSizeInstructionsRoot>()) {
            anchor->Adjust();
            break;
        }
}

// ---- lifecycle ----

void InstructionItemBase::Awake() {
    rectTransform();
    _instructionItemDrag = GetComponent<drag::InstructionItemDrag>();
    if (_instructionItemDrag) {
        _instructionItemDrag->onDragBeginDelegate.Add(engine::Delegate<void(engine::PointerEventData&)>::Member(this, &InstructionItemBase::OnDragBeginHandler));
        _instructionItemDrag->onDragEndDelegate.Add(engine::Delegate<void(engine::PointerEventData&)>::Member(this, &InstructionItemBase::OnDragEndHandler));
        _instructionItemDrag->onClickDelegate.Add(engine::Delegate<void(engine::PointerEventData&)>::Member(this, &InstructionItemBase::OnClickHandler));
        _instructionItemDrag->onLongPressDelegate.Add(engine::Delegate<void(engine::PointerEventData&)>::Member(this, &InstructionItemBase::OnLongPressHandler));
    }
    _instructionRunningStateIndicator = gameObject()->GetComponentInChildren<InstructionRunningStateIndicator>(true);
    // The pointer is kept so that OnDestroy leaves the same object joined here, whatever
    // Instruction() returns by then.
    _joinedInstruction = Instruction();
    if (_joinedInstruction) {
        _joinedInstruction->onExecuteStartDelegate.Add(engine::Delegate<void()>::Member(this, &InstructionItemBase::OnInstructionExecuteStartHandler));
        _joinedInstruction->onExecuteCompleteDelegate.Add(engine::Delegate<void(float)>::Member(this, &InstructionItemBase::OnInstructionExecuteCompleteHandler));
    }
    // Runs last, so the hook finds the rectangle, drag component, indicator and instruction
    // already looked up and joined.
    InitInAwake();
}

void InstructionItemBase::Start() {
    if (initType() == InstructionItemInitType::Template) {
        InitComponentsAsTemplate();
    } else {
        InitComponentsAsInstance();
        BlockDrawing::MakeCacheBoundary(gameObject());
    }
    // Blocks made together start together: their anchors measure once, after all have started.
    AutoAdjustSizeInstructionsRoot::BatchUntilStarted();
    // Must follow the batch call, because it ends in the enclosing anchor's Adjust, the very work
    // that is to wait.
    OnSlotResized();
}

void InstructionItemBase::OnDestroy() {
    // The drag component may be destroyed before this one, and its delegates must then be left
    // alone. Otherwise each Add in Awake needs its Remove here, built from the same object and
    // method so that it matches.
    if (_instructionItemDrag && !_instructionItemDrag->IsDestroyed()) {
        _instructionItemDrag->onDragBeginDelegate.Remove(engine::Delegate<void(engine::PointerEventData&)>::Member(this, &InstructionItemBase::OnDragBeginHandler));
        _instructionItemDrag->onDragEndDelegate.Remove(engine::Delegate<void(engine::PointerEventData&)>::Member(this, &InstructionItemBase::OnDragEndHandler));
        _instructionItemDrag->onClickDelegate.Remove(engine::Delegate<void(engine::PointerEventData&)>::Member(this, &InstructionItemBase::OnClickHandler));
        _instructionItemDrag->onLongPressDelegate.Remove(engine::Delegate<void(engine::PointerEventData&)>::Member(this, &InstructionItemBase::OnLongPressHandler));
    }
    // The instruction is shared and can outlive the block; an entry left behind would call into a
    // destroyed object.
    if (_joinedInstruction) {
        _joinedInstruction->onExecuteStartDelegate.Remove(engine::Delegate<void()>::Member(this, &InstructionItemBase::OnInstructionExecuteStartHandler));
        _joinedInstruction->onExecuteCompleteDelegate.Remove(engine::Delegate<void(float)>::Member(this, &InstructionItemBase::OnInstructionExecuteCompleteHandler));
    }
}

void InstructionItemBase::Transfer(engine::PrefabArchive& a) {
    // The strings name the fields in the prefab data, so renaming one here alone would part it
    // from data already stored. The anchors set here are the ones Anchor hands out.
    a.Field("instructionItemType", instructionItemType);
    a.Field("isCondition", isCondition);
    a.Field("ifConditionInstructionRoot", ifConditionInstructionRoot);
    a.Field("ifTrueInstructionRoot", ifTrueInstructionRoot);
    a.Field("ifFalseInstructionRoot", ifFalseInstructionRoot);
    a.Field("loopInstructionRoot", loopInstructionRoot);
    a.Field("operand1InstructionRoot", operand1InstructionRoot);
    a.Field("operand2InstructionRoot", operand2InstructionRoot);
    a.Field("subsequentInstructionRoot", subsequentInstructionRoot);
}

}  // namespace editor::blocks
