#pragma once
// The tree assembly: links the instructions of snapped-together blocks into a tree that mirrors
// them. Starting at a block, for it and then for each block along its chain of next blocks:
// clear all seven links of its instruction; for each child slot that holds a block (condition,
// true branch, false branch, loop body, operand 1, operand 2) link the child's instruction and
// assemble the child's chain; link the next block's instruction as the successor. Because the
// links are cleared first, a slot emptied by an edit keeps no stale reference.
// Chains are followed in a loop; only nesting recurses.
#include "program/Instruction.h"

namespace program {

// What the assembly needs of a block (the editor's blocks and the project model implement it).
class IInstructionBlock {
public:
    virtual ~IInstructionBlock() = default;
    // The block's own instruction (never none for a block that takes part in a program).
    virtual InstructionPtr GetInstruction() const = 0;
    // The block in a slot (Condition .. Operand2), or the next block (Subsequent); none if empty.
    virtual const IInstructionBlock* GetLinkedBlock(Instruction::Link slot) const = 0;
};

class InstructionTreeAssembler {
public:
    // Assembles from `block` along its chain; returns the block's instruction.
    static InstructionPtr Assemble(const IInstructionBlock& block);
};

}  // namespace program
