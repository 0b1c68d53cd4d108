#pragma once
// The instruction a block of each kind owns, freshly created (all fields at their zero values).
#include <cstdint>

#include "program/Instruction.h"
#include "program/InstructionItemType.h"

namespace program {

class InstructionFactory {
public:
    // None for a code that names no block kind.
    static InstructionPtr Create(InstructionItemType type);
    static InstructionPtr Create(int32_t code);
};

}  // namespace program
