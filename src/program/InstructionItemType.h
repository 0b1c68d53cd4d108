#pragma once
// Block-kind codes, made from the kind list (BlockKindList.h). Each code names one block kind and
// the instruction class that block owns; saved projects store the code. The thousands digit groups
// the kinds: 1 movement and actuators, 2 sound and lights, 3 sensors and special blocks, 4 control
// blocks, 5 operators.
#include <cstdint>

#include "program/BlockKindList.h"

namespace program {

#define BB_KIND_ENUMERATOR(code, Type, ...) Type = code,
enum class InstructionItemType : int32_t { BB_BLOCK_KINDS(BB_KIND_ENUMERATOR) };
#undef BB_KIND_ENUMERATOR

// Whether `code` is one of the codes above.
bool IsInstructionItemType(int32_t code);

// The enumerator's name ("MoveInstructionItem"), or "" for an unknown code.
const char* InstructionItemTypeName(InstructionItemType type);

// The INSTRUCTION_NAME of the kind's instruction class (its log name), or nullptr where the class
// declares none. Instruction classes take their constant from here.
constexpr const char* InstructionNameOf(InstructionItemType type) {
    switch (type) {
#define BB_KIND_NAME(code, Type, Cls, Name, ...) \
    case InstructionItemType::Type:              \
        return Name;
        BB_BLOCK_KINDS(BB_KIND_NAME)
#undef BB_KIND_NAME
    }
    return nullptr;
}

}  // namespace program
