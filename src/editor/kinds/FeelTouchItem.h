#pragma once
// FeelTouchItem: whether the robot was touched (a value block).
#include "editor/kinds/ParameterInstructionItem.h"

namespace engine {
class PrefabArchive;
}

namespace editor::kinds {

class FeelTouchItem : public ParameterInstructionItem {
public:
    FeelTouchItem() : ParameterInstructionItem(program::InstructionItemType::FeelTouchInstructionItem) {}
    void Transfer(engine::PrefabArchive& a);
};

}  // namespace editor::kinds
