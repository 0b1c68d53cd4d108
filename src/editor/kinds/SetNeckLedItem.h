#pragma once
// SetNeckLedItem: light the neck in one of four colours and four patterns.
#include "editor/kinds/ColorPatternLedItem.h"

namespace editor::kinds {

class SetNeckLedItem : public ColorPatternLedItem {
public:
    SetNeckLedItem() : ColorPatternLedItem(program::InstructionItemType::SetNeckLedInstructionItem) {}
};

}  // namespace editor::kinds
