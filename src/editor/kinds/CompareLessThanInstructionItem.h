#pragma once
// CompareLessThanInstructionItem: 1 when the first number is less than the second, else 0.
#include "editor/kinds/CompareOperandsItem.h"

namespace editor::kinds {

class CompareLessThanInstructionItem : public CompareOperandsItem {
public:
    CompareLessThanInstructionItem() : CompareOperandsItem(program::InstructionItemType::CompareLessThanInstructionItem) {}
};

}  // namespace editor::kinds
