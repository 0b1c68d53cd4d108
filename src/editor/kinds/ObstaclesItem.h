#pragma once
// ObstaclesItem: whether an obstacle is ahead or behind (a value block).
#include "editor/kinds/ParameterInstructionItem.h"

namespace engine {
class Button;
class Dropdown;
class PrefabArchive;
class Text;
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
