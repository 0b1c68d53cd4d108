/*
 * Answers which snap areas may join and which link a drop fills, all from one constant table.
 * SlotFor and Accepts look up the exact pair, while DropSlot searches by target alone. A pair
 * without a row is refused, so Diamond areas attach nowhere.
 */
#include "editor/drag/AdsorbTargetRules.h"

#include "editor/blocks/InstructionItemBase.h"

namespace editor::drag {

using Link = program::Instruction::Link;
using T = AdsorbColliderType;

namespace {
struct Pairing {
    T dragged;
    T target;
    Link slot;
    bool needsEmptySlot;
};
// Each target stands in a single row, which is what lets DropSlot ignore the dragged kind. A
// second row for a target with another slot would make it return whichever comes first.
constexpr Pairing kPairings[] = {
    {T::Previous, T::Subsequent, Link::Subsequent, false},
    {T::Previous, T::IfTrue, Link::IfTrue, true},
    {T::Previous, T::IfFalse, Link::IfFalse, true},
    {T::Previous, T::Loop, Link::Loop, true},
    {T::Condition, T::Operand1Acceptor, Link::Operand1, true},
    {T::Condition, T::Operand2Acceptor, Link::Operand2, true},
    {T::Condition, T::ConditionAcceptor, Link::Condition, true},
};
const Pairing* Find(T dragged, T target) {
    for (const auto& p : kPairings)
        if (p.dragged == dragged && p.target == target) return &p;
    return nullptr;
}
}  // namespace

std::optional<Link> AdsorbTargetRules::SlotFor(T dragged, T target) {
    if (const Pairing* p = Find(dragged, target)) return p->slot;
    return std::nullopt;
}

std::optional<Link> AdsorbTargetRules::DropSlot(T target) {
    for (const auto& p : kPairings)
        if (p.target == target) return p.slot;
    return std::nullopt;
}

bool AdsorbTargetRules::Accepts(T dragged, T target, const blocks::InstructionItemBase& owner) {
    const Pairing* p = Find(dragged, target);
    if (!p) return false;
    // An occupied IfTrue mouth refuses a Previous area, but an occupied Subsequent link still
    // accepts one.
    return !p->needsEmptySlot || owner.SlotItem(p->slot) == nullptr;
}

}  // namespace editor::drag
