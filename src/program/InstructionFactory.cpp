/*
 * Looks the kind up in the block catalogue and lets its entry build the instruction; an unlisted
 * code gives null.
 */
#include "program/InstructionFactory.h"

#include "program/BlockKindCatalogue.h"

namespace program {

InstructionPtr InstructionFactory::Create(InstructionItemType type) {
    const BlockKind* k = BlockKindCatalogue::Find(type);
    return k ? k->create() : nullptr;
}

InstructionPtr InstructionFactory::Create(int32_t code) { return Create(static_cast<InstructionItemType>(code)); }

}  // namespace program
