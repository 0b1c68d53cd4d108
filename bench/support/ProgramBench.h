#pragma once
// Programs the project benchmarks build in memory: a block with its saved data, and chains of
// moves, waits, ifs with a comparison and repeat loops.
#include <climits>
#include <initializer_list>
#include <memory>
#include <utility>

#include "program/ProjectFormat.h"

namespace benchsupport {

inline program::SerializableInstructionItemPtr Block(int type, std::initializer_list<std::pair<const char*, const char*>> data = {}) {
    auto b = std::make_shared<program::SerializableInstructionItem>();
    b->instructionItemType = type;
    b->x = 12.5f;
    b->y = -40.25f;
    for (auto& [k, v] : data) b->AddData(k, v);
    return b;
}

// Hangs below `last` a chain of a move, a wait, an if (distance < 20: stop) and a repeat of a
// turn, over and over, for at most `pieces` pieces and until `*blocks` (each block made counted)
// reaches `limit`.
inline void AppendMixedChain(program::SerializableInstructionItem* last, int* blocks, int limit, int pieces = INT_MAX) {
    using Link = program::Instruction::Link;
    for (int i = 0; *blocks < limit && i < pieces; ++i) {
        program::SerializableInstructionItemPtr b;
        switch (i % 4) {
            case 0: b = Block(1001, {{"MoveDirectionIndex", "0"}, {"MoveSpeed", "50"}}); *blocks += 1; break;
            case 1: b = Block(4003, {{"WaitTime", "0.5"}}); *blocks += 1; break;
            case 2: {
                b = Block(4001);
                auto less = Block(5005, {{"Operand1", ""}, {"Operand2", "20"}});
                less->Slot(Link::Operand1) = Block(3004, {{"DirectionIndex", "0"}});
                b->Slot(Link::Condition) = less;
                b->Slot(Link::IfTrue) = Block(1004);
                *blocks += 4;
                break;
            }
            default:
                b = Block(4006, {{"RepeatTimes", "3"}});
                b->Slot(Link::Loop) = Block(1002, {{"RotateDirectionIndex", "1"}, {"RotateSpeed", "20"}});
                *blocks += 2;
                break;
        }
        last->Slot(Link::Subsequent) = b;
        last = b.get();
    }
}

}  // namespace benchsupport
