#pragma once
// Q012ObstaclesItem: whether an obstacle is ahead (a value block).
#include "editor/kinds/ParameterInstructionItem.h"

namespace engine {
class PrefabArchive;
}

namespace editor::kinds {

class Q012ObstaclesItem : public ParameterInstructionItem {
public:
    Q012ObstaclesItem() : ParameterInstructionItem(program::InstructionItemType::Q012ObstaclesInstructionItem) {}
    void Transfer(engine::PrefabArchive& a);
};

}  // namespace editor::kinds
