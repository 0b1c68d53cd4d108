#pragma once
// SetWheelLedItem: light the wheels in one of four colours and four patterns.
#include "editor/kinds/ColorPatternLedItem.h"

namespace editor::kinds {

class SetWheelLedItem : public ColorPatternLedItem {
public:
    SetWheelLedItem() : ColorPatternLedItem(program::InstructionItemType::SetWheelLedInstructionItem) {}
};

}  // namespace editor::kinds
