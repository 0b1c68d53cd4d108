#pragma once
// RepeatUntilInstructionItem: runs the blocks in its mouth until the value block in its condition slot gives more than 0.
#include "editor/kinds/ParameterInstructionItem.h"

namespace engine {
class PrefabArchive;
}

namespace editor::kinds {

class RepeatUntilInstructionItem : public ParameterInstructionItem {
public:
    RepeatUntilInstructionItem() : ParameterInstructionItem(program::InstructionItemType::RepeatUntilInstructionItem) {}
    void Transfer(engine::PrefabArchive& a);
};

}  // namespace editor::kinds
