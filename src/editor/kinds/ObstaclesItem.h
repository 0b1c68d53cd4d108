#pragma once
// ObstaclesItem: whether there is an obstacle ahead or behind (a yes/no value block).
#include "editor/kinds/ParameterInstructionItem.h"

namespace engine {
class Dropdown;
class PrefabArchive;
}  // namespace engine

namespace editor::kinds {

class ObstaclesItem : public ParameterInstructionItem {
public:
    ObstaclesItem() : ParameterInstructionItem(program::InstructionItemType::ObstackesInstructionItem) {}
    engine::Dropdown* directionDropDown = nullptr;
    void Transfer(engine::PrefabArchive& a);

protected:
    void BindControls() override;
};

}  // namespace editor::kinds
