#pragma once
// The pairings that attach: which area of the dragged block may choose which area of another
// block, and under which condition. One row per pairing; everything else is never a target.
//
//   dragged area   target area          condition
//   Previous       Subsequent           none (the dragged sequence is inserted after the block)
//   Previous       IfTrue/IfFalse/Loop  that mouth is empty
//   Condition      Operand1/2Acceptor   that operand slot is empty
//   Condition      ConditionAcceptor    the condition slot is empty
#include <optional>

#include "editor/drag/AdsorbColliderType.h"
#include "program/Instruction.h"

namespace editor::blocks {
class InstructionItemBase;
}

namespace editor::drag {

class AdsorbTargetRules {
public:
    // The slot of the target's block that a drop fills, or none when the pairing never attaches.
    static std::optional<program::Instruction::Link> SlotFor(AdsorbColliderType dragged, AdsorbColliderType target);
    // The slot a drop on a target area of this kind fills, whatever area chose it; none for
    // kinds that never attach.
    static std::optional<program::Instruction::Link> DropSlot(AdsorbColliderType target);
    // Whether `dragged` (an area of the held block) may choose `target` (an area of `owner`).
    static bool Accepts(AdsorbColliderType dragged, AdsorbColliderType target, const blocks::InstructionItemBase& owner);
};

}  // namespace editor::drag
