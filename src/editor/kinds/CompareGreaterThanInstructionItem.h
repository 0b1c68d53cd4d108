#pragma once
// CompareGreaterThanInstructionItem: 1 when the first number is greater than the second, else 0.
#include "editor/kinds/CompareOperandsItem.h"

namespace editor::kinds {

class CompareGreaterThanInstructionItem : public CompareOperandsItem {
public:
    CompareGreaterThanInstructionItem() : CompareOperandsItem(program::InstructionItemType::CompareGreaterThanInstructionItem) {}
};

}  // namespace editor::kinds
