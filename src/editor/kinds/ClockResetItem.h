#pragma once
// ClockResetItem: set the robot's timer back to 0.
#include "editor/kinds/ParameterInstructionItem.h"

namespace engine {
class PrefabArchive;
}

namespace editor::kinds {

class ClockResetItem : public ParameterInstructionItem {
public:
    ClockResetItem() : ParameterInstructionItem(program::InstructionItemType::ClockResetInstructionItem) {}
    void Transfer(engine::PrefabArchive& a);
};

}  // namespace editor::kinds
