/*
 * Gives each head block a newly created instruction of its own and sets the matching kind code.
 */
#include "editor/blocks/MainProgramInstructionItem.h"

namespace editor::blocks {

MainProgramInstructionItem::MainProgramInstructionItem()
    : mainProgramInstruction(program::Instruction::Create<program::MainProgramInstruction>()) {
    instructionItemType = static_cast<int32_t>(program::InstructionItemType::MainInstructionItem);
}

}  // namespace editor::blocks
