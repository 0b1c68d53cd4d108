/*
 * Builds the table of block kinds at compile time from the BB_BLOCK_KINDS list and answers
 * look-ups in it by type or by code. Each look-up ends in Find on the type, which relies on the
 * code order that a static_assert enforces.
 */
#include "program/BlockKindCatalogue.h"

#include <algorithm>
#include <array>

#include "program/ActionInstructions.h"
#include "program/ControlInstructions.h"
#include "program/OperatorInstructions.h"
#include "program/SensorInstructions.h"

namespace program {

namespace {
// Gives every instruction class a creator of the same signature, so its address fits the create
// field of a row.
template <typename T>
InstructionPtr Make() {
    return Instruction::Create<T>();
}

#define BB_KIND_ROW(code, Type, Cls, Name, Family, Variant, Parameters, Operator)                                  \
    BlockKind{InstructionItemType::Type, #Type, #Cls, Name, BlockFamily::Family, BlockVariant::Variant, \
              BlockParameters::Parameters, Operator, &Make<Cls>},
constexpr std::array kKinds = {BB_BLOCK_KINDS(BB_KIND_ROW)};
#undef BB_KIND_ROW
static_assert(kKinds.size() == BlockKindCatalogue::KIND_COUNT);
// The comparison is strict, so two rows with the same code fail the build as well.
constexpr bool InCodeOrder() {
    for (size_t i = 1; i < kKinds.size(); ++i)
        if (!(kKinds[i - 1].type < kKinds[i].type)) return false;
    return true;
}
static_assert(InCodeOrder(), "BB_BLOCK_KINDS must list the kinds in code order");
}  // namespace

std::span<const BlockKind> BlockKindCatalogue::Kinds() { return kKinds; }

// The list is in code order (checked below), so a look-up is a binary search.
const BlockKind* BlockKindCatalogue::Find(InstructionItemType type) {
    const auto it = std::lower_bound(kKinds.begin(), kKinds.end(), type,
                                     [](const BlockKind& k, InstructionItemType t) { return k.type < t; });
    // lower_bound stops at the first row not below type, so a code between two rows, such as 1500,
    // lands on a higher one and yields null.
    return it != kKinds.end() && it->type == type ? &*it : nullptr;
}

const BlockKind* BlockKindCatalogue::Find(int32_t code) { return Find(static_cast<InstructionItemType>(code)); }

bool IsInstructionItemType(int32_t code) { return BlockKindCatalogue::Find(code) != nullptr; }

const char* InstructionItemTypeName(InstructionItemType type) {
    const BlockKind* k = BlockKindCatalogue::Find(type);
    // An unknown type gives an empty name, never null.
    return k ? k->typeName : "";
}

}  // namespace program
