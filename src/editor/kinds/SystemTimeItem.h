#pragma once
// SystemTimeItem: the seconds on the robot's timer (a value block).
#include "editor/kinds/ParameterInstructionItem.h"

namespace engine {
class PrefabArchive;
}

namespace editor::kinds {

class SystemTimeItem : public ParameterInstructionItem {
public:
    SystemTimeItem() : ParameterInstructionItem(program::InstructionItemType::SystemTimeInstructionItem) {}
    void Transfer(engine::PrefabArchive& a);
};

}  // namespace editor::kinds
