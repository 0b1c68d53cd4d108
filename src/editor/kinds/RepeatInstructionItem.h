#pragma once
// RepeatInstructionItem: runs the blocks in its mouth again and again.
#include "editor/kinds/ParameterInstructionItem.h"

namespace engine {
class PrefabArchive;
}

namespace editor::kinds {

class RepeatInstructionItem : public ParameterInstructionItem {
public:
    RepeatInstructionItem() : ParameterInstructionItem(program::InstructionItemType::RepeatInstructionItem) {}
    void Transfer(engine::PrefabArchive& a);
};

}  // namespace editor::kinds
