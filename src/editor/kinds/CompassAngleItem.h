#pragma once
// CompassAngleItem: the compass heading (a value block).
#include "editor/kinds/ParameterInstructionItem.h"

namespace engine {
class PrefabArchive;
}

namespace editor::kinds {

class CompassAngleItem : public ParameterInstructionItem {
public:
    CompassAngleItem() : ParameterInstructionItem(program::InstructionItemType::CompassAngleInstructionItem) {}
    void Transfer(engine::PrefabArchive& a);
};

}  // namespace editor::kinds
