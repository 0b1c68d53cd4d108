#pragma once
// WaitUntilInstructionItem: waits until the value block in its condition slot gives more than 0.
#include "editor/kinds/ParameterInstructionItem.h"

namespace engine {
class PrefabArchive;
}

namespace editor::kinds {

class WaitUntilInstructionItem : public ParameterInstructionItem {
public:
    WaitUntilInstructionItem() : ParameterInstructionItem(program::InstructionItemType::WaitUntilInstruction) {}
    void Transfer(engine::PrefabArchive& a);
};

}  // namespace editor::kinds
