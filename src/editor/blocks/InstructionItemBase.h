#pragma once
// InstructionItemBase: the editor's face of one instruction. Every block in the palette or on the
// workspace is an element driven by one subclass; the block creates its instruction with itself
// and keeps it for its whole life.
//
// Slots. A block has up to seven anchor elements (condition, if-true, if-false, loop, operand 1,
// operand 2, subsequent, in that order everywhere). A block attached to a slot is a child of
// that anchor, so a sequence A -> B -> C is nested: B under A's subsequent anchor, C under B's.
// Each anchor holds at most one block; the drop rules keep it so.
//
// Creation order: the block's four handlers go onto its drag handler, the running indicator is
// looked up, the instruction's start and completion callbacks are joined, InitInAwake runs; then,
// before the first update, InitComponentsAsTemplate or InitComponentsAsInstance by the drag
// handler's init type. Saved data applied in between keeps its values (no defaults are loaded).
#include <array>

#include "editor/blocks/InstructionItemInitType.h"
#include "platform/engine/input/EventData.h"
#include "platform/engine/scene/Component.h"
#include "platform/engine/scene/WeakRef.h"
#include "program/InstructionTreeAssembler.h"
#include "program/ProjectFormat.h"

namespace engine {
class PrefabArchive;
class RectTransform;
}  // namespace engine

namespace editor::drag {
class AdsorbCollider;
class InstructionItemDrag;
}  // namespace editor::drag

namespace editor::workspace {
class BlockWorkspace;
}

namespace editor::blocks {

class IValueKeypad;
class InstructionRunningStateIndicator;

class InstructionItemBase : public engine::Component, public program::IInstructionBlock {
public:
    using Link = program::Instruction::Link;
    static constexpr int SLOT_COUNT = program::Instruction::LINK_COUNT;

    unsigned UpdateMask() const override { return 0; }

    // ---- fields (set in the layout) ----
    int32_t instructionItemType = 0;  // the kind code (program::InstructionItemType)
    bool isCondition = false;         // value blocks: a tap on its own shows the result
    engine::RectTransform* ifConditionInstructionRoot = nullptr;
    engine::RectTransform* ifTrueInstructionRoot = nullptr;
    engine::RectTransform* ifFalseInstructionRoot = nullptr;
    engine::RectTransform* loopInstructionRoot = nullptr;
    engine::RectTransform* operand1InstructionRoot = nullptr;
    engine::RectTransform* operand2InstructionRoot = nullptr;
    engine::RectTransform* subsequentInstructionRoot = nullptr;

    // The area chosen as target while this block is dragged; none when there is none.
    engine::WeakRef<drag::AdsorbCollider> touchedAdsorbCollider;
    // True until saved data is applied or SetDoNotLoadDefaultDataRecursively runs.
    bool shouldLoadDefaultData = true;

    // ---- slots ----
    engine::RectTransform* Anchor(Link slot) const;
    // The block attached to a slot: the first block among the anchor's active descendants.
    InstructionItemBase* SlotItem(Link slot) const;
    InstructionItemBase* ifConditionInstructionItem() const { return SlotItem(Link::Condition); }
    InstructionItemBase* ifTrueInstructionItem() const { return SlotItem(Link::IfTrue); }
    InstructionItemBase* ifFalseInstructionItem() const { return SlotItem(Link::IfFalse); }
    InstructionItemBase* loopInstructionItem() const { return SlotItem(Link::Loop); }
    InstructionItemBase* operand1InstructionItem() const { return SlotItem(Link::Operand1); }
    InstructionItemBase* operand2InstructionItem() const { return SlotItem(Link::Operand2); }
    InstructionItemBase* subsequentInstructionItem() const { return SlotItem(Link::Subsequent); }

    // Make `item` a child of the slot's anchor, keeping its local position values.
    virtual void SetIfConditionInstructionItem(InstructionItemBase* item);
    virtual void SetIfFalseInstructionItem(InstructionItemBase* item);
    virtual void SetIfTrueInstructionItem(InstructionItemBase* item);
    virtual void SetLoopInstructionItem(InstructionItemBase* item);
    virtual void SetOperand1InstructionItem(InstructionItemBase* item);
    virtual void SetOperand2InstructionItem(InstructionItemBase* item);
    virtual void SetSubsequentInstructionItem(InstructionItemBase* item);
    // The setter of a slot by its link.
    void SetSlotItem(Link slot, InstructionItemBase* item);

    // ---- the instruction ----
    virtual program::InstructionPtr Instruction() const = 0;
    // Links this block's instruction tree to mirror the blocks (stale links cleared).
    void AssembleInstructionRecursively();

    // ---- projects ----
    // This block and everything attached to it (slots hold the attached blocks).
    virtual program::SerializableInstructionItemPtr GetSerializableInstructionItem();
    // The nested JSON text of GetSerializableInstructionItem() ("" when it is too large).
    virtual std::string GetJsonString();
    // Saved key/value data; the base clears shouldLoadDefaultData.
    virtual void SetSerializableInstructionItemData(const program::SerializableInstructionItemData& data);
    // shouldLoadDefaultData off on every attached block (slot order, depth first), then here.
    void SetDoNotLoadDefaultDataRecursively();
    // Destroys the block's element with everything under it (end of frame).
    void Remove();

    // ---- lifecycle hooks for kinds ----
    virtual void InitInAwake() {}
    virtual void InitComponentsAsTemplate() {}
    virtual void InitComponentsAsInstance() {}

    // ---- handlers (the drag handler raises them) ----
    virtual void OnDragBeginHandler(engine::PointerEventData& e);
    virtual void OnDragEndHandler(engine::PointerEventData& e);
    virtual void OnClickHandler(engine::PointerEventData& e);
    virtual void OnLongPressHandler(engine::PointerEventData& e);
    // A drop into the delete area: stop what runs on it, stop the robot, destroy the block.
    virtual void OnDragIntoRubbishBin();

    // ---- instruction callbacks ----
    void OnInstructionExecuteStartHandler();
    void OnInstructionExecuteCompleteHandler(float result);

    // ---- snap areas (the areas report their contacts here) ----
    void OnAdsorbColliderTouch(drag::AdsorbCollider* self, drag::AdsorbCollider* other);
    void OnAdsorbColliderSeparate(drag::AdsorbCollider* self, drag::AdsorbCollider* other);

    // ---- what the block knows of its surroundings ----
    engine::RectTransform* rectTransform();
    drag::InstructionItemDrag* instructionItemDrag() const { return _instructionItemDrag; }
    InstructionItemInitType initType() const;
    workspace::BlockWorkspace* scratchProgrammingView();
    IValueKeypad* numpad();
    InstructionRunningStateIndicator* runningStateIndicator() const;
    bool IsDragging() const;
    // A slot's anchor reports that its size changed: the block lays itself out again.
    virtual void OnSlotResized();
    // What hangs below this block changed size: the anchor it hangs in measures again.
    void PassResizeUp();

    // program::IInstructionBlock
    program::InstructionPtr GetInstruction() const override { return Instruction(); }
    const program::IInstructionBlock* GetLinkedBlock(Link slot) const override { return SlotItem(slot); }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void Transfer(engine::PrefabArchive& a);

private:
    engine::RectTransform* _rect = nullptr;
    engine::WeakRef<workspace::BlockWorkspace> _scratchProgrammingView;
    IValueKeypad* _numpad = nullptr;
    drag::InstructionItemDrag* _instructionItemDrag = nullptr;
    engine::WeakRef<InstructionRunningStateIndicator> _instructionRunningStateIndicator;
    program::InstructionPtr _joinedInstruction;  // the instruction whose callbacks we joined
};

}  // namespace editor::blocks
