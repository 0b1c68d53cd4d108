#pragma once
// IfInstructionItem: runs the blocks in its mouth when the value block in its condition slot
// gives more than 0. It has no parameters of its own.
#include "editor/kinds/ParameterInstructionItem.h"

namespace engine {
class PrefabArchive;
}

namespace editor::kinds {

class IfInstructionItem : public ParameterInstructionItem {
public:
    IfInstructionItem() : ParameterInstructionItem(program::InstructionItemType::IfInstructionItem) {}
    void Transfer(engine::PrefabArchive& a) { InstructionItemBase::Transfer(a); }
};

}  // namespace editor::kinds
