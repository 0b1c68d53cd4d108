#pragma once
// BlockKindCatalogue: every block kind with its code, type name, instruction class, parameter
// rules, family and robot variant, in code order. The factory, the parameter models, the compiler
// and the editor's blocks look kinds up here instead of keeping lists of their own.
#include <cstdint>
#include <span>

#include "program/BlockKind.h"

namespace program {

class BlockKindCatalogue {
public:
    static constexpr size_t KIND_COUNT = 50;

    // All kinds, in code order.
    static std::span<const BlockKind> Kinds();
    // The kind of a code, or nullptr for a code that names no kind.
    static const BlockKind* Find(InstructionItemType type);
    static const BlockKind* Find(int32_t code);
};

}  // namespace program
