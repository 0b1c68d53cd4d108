#pragma once
// Whether a block is a palette template or a placed block. Stored in the block's drag handler;
// copies and blocks made from saved data are always made Instance before they start.
namespace editor::blocks {

enum class InstructionItemInitType { Template = 0, Instance = 1 };

}  // namespace editor::blocks
