#pragma once
// CompassCheckItem: whether the compass works (a value block).
#include "editor/kinds/ParameterInstructionItem.h"

namespace engine {
class PrefabArchive;
}

namespace editor::kinds {

class CompassCheckItem : public ParameterInstructionItem {
public:
    CompassCheckItem() : ParameterInstructionItem(program::InstructionItemType::CompassCheckInstructionItem) {}
    void Transfer(engine::PrefabArchive& a);
};

}  // namespace editor::kinds
