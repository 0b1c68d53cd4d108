#pragma once
// SetBottomLedItem: light the bottom in one of four colours and four patterns.
#include "editor/kinds/ColorPatternLedItem.h"

namespace editor::kinds {

class SetBottomLedItem : public ColorPatternLedItem {
public:
    SetBottomLedItem() : ColorPatternLedItem(program::InstructionItemType::SetBottomLedInstructionItem) {}
};

}  // namespace editor::kinds
