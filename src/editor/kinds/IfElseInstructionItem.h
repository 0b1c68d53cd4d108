#pragma once
// IfElseInstructionItem: runs the blocks of its first mouth when the value block in its condition slot gives more than 0, else those of its second.
#include "editor/kinds/ParameterInstructionItem.h"

namespace engine {
class PrefabArchive;
}

namespace editor::kinds {

class IfElseInstructionItem : public ParameterInstructionItem {
public:
    IfElseInstructionItem() : ParameterInstructionItem(program::InstructionItemType::IfElseInstructionItem) {}
    void Transfer(engine::PrefabArchive& a);
};

}  // namespace editor::kinds
