#pragma once
// CompareEqualInstructionItem: 1 when the two numbers are equal, else 0.
#include "editor/kinds/CompareOperandsItem.h"

namespace editor::kinds {

class CompareEqualInstructionItem : public CompareOperandsItem {
public:
    CompareEqualInstructionItem() : CompareOperandsItem(program::InstructionItemType::CompareEqualInstructionItem) {}
};

}  // namespace editor::kinds
