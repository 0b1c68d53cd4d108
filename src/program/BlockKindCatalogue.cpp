#include "program/BlockKindCatalogue.h"

#include <array>

#include "program/ActionInstructions.h"
#include "program/ControlInstructions.h"
#include "program/OperatorInstructions.h"
#include "program/SensorInstructions.h"

namespace program {

namespace {
template <typename T>
InstructionPtr Make() {
    return Instruction::Create<T>();
}

#define BB_KIND_ROW(code, Type, Cls, Name, Family, Variant, Parameters, Operator)                                  \
    BlockKind{InstructionItemType::Type, #Type, #Cls, Name, BlockFamily::Family, BlockVariant::Variant, \
              BlockParameters::Parameters, Operator, &Make<Cls>},
const std::array kKinds = {BB_BLOCK_KINDS(BB_KIND_ROW)};
#undef BB_KIND_ROW
static_assert(kKinds.size() == BlockKindCatalogue::KIND_COUNT);
}  // namespace

std::span<const BlockKind> BlockKindCatalogue::Kinds() { return kKinds; }

const BlockKind* BlockKindCatalogue::Find(InstructionItemType type) {
    for (const auto& k : kKinds)
        if (k.type == type) return &k;
    return nullptr;
}

const BlockKind* BlockKindCatalogue::Find(int32_t code) { return Find(static_cast<InstructionItemType>(code)); }

bool IsInstructionItemType(int32_t code) { return BlockKindCatalogue::Find(code) != nullptr; }

const char* InstructionItemTypeName(InstructionItemType type) {
    const BlockKind* k = BlockKindCatalogue::Find(type);
    return k ? k->typeName : "";
}

}  // namespace program
