/*
 * Sets the block type in the constructor and adds no controls, so BindControls is not overridden
 * and Transfer has only base fields.
 */
#pragma once
// AspirationStopItem: switch the suction off.
#include "editor/kinds/ParameterInstructionItem.h"

namespace engine {
class PrefabArchive;
}

namespace editor::kinds {

class AspirationStopItem : public ParameterInstructionItem {
public:
    AspirationStopItem() : ParameterInstructionItem(program::InstructionItemType::AspirationStopInstructionItem) {}
    void Transfer(engine::PrefabArchive& a);
};

}  // namespace editor::kinds
