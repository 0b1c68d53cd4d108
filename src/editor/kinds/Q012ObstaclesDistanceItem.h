#pragma once
// Q012ObstaclesDistanceItem: the distance to the nearest obstacle ahead (a value block).
#include "editor/kinds/ParameterInstructionItem.h"

namespace engine {
class PrefabArchive;
}

namespace editor::kinds {

class Q012ObstaclesDistanceItem : public ParameterInstructionItem {
public:
    Q012ObstaclesDistanceItem() : ParameterInstructionItem(program::InstructionItemType::Q012ObstaclesDistanceInstructionItem) {}
    void Transfer(engine::PrefabArchive& a);
};

}  // namespace editor::kinds
