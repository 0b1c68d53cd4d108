#pragma once
// ObstaclesDistanceItem: the distance to the nearest obstacle ahead or behind (a value block).
#include "editor/kinds/ParameterInstructionItem.h"

namespace engine {
class Button;
class Dropdown;
class PrefabArchive;
class Text;
}  // namespace engine

namespace editor::kinds {

class ObstaclesDistanceItem : public ParameterInstructionItem {
public:
    ObstaclesDistanceItem() : ParameterInstructionItem(program::InstructionItemType::ObstaclesDistanceInstructionItem) {}
    engine::Dropdown* directionDropDown = nullptr;
    void Transfer(engine::PrefabArchive& a);

protected:
    void BindControls() override;
};

}  // namespace editor::kinds
