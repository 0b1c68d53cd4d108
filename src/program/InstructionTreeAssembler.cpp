/*
 * Rebuilds instruction links from the blocks' own links, looping along a chain and recursing into
 * child slots.
 */
#include "program/InstructionTreeAssembler.h"

namespace program {

InstructionPtr InstructionTreeAssembler::Assemble(const IInstructionBlock& block) {
    InstructionPtr first = block.GetInstruction();
    for (const IInstructionBlock* b = &block; b;) {
        InstructionPtr self = b->GetInstruction();
        const IInstructionBlock* next = b->GetLinkedBlock(Instruction::Link::Subsequent);
        if (!self) break;
        self->ClearLinks();
        // Stops one short of LINK_COUNT to leave out Subsequent, the last link, which the outer
        // loop follows; recursing there would deepen with chain length.
        for (int i = 0; i < Instruction::LINK_COUNT - 1; ++i) {
            const auto slot = static_cast<Instruction::Link>(i);
            if (const IInstructionBlock* child = b->GetLinkedBlock(slot)) self->LinkAt(slot) = Assemble(*child);
        }
        if (next) self->subsequentInstruction = next->GetInstruction();
        b = next;
    }
    return first;
}

}  // namespace program
