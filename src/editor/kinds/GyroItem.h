#pragma once
// GyroItem: whether the robot is tilted one way (a value block).
#include "editor/kinds/ParameterInstructionItem.h"

namespace engine {
class Button;
class Dropdown;
class PrefabArchive;
class Text;
}  // namespace engine

namespace editor::kinds {

class GyroItem : public ParameterInstructionItem {
public:
    GyroItem() : ParameterInstructionItem(program::InstructionItemType::GyroInstructionItem) {}
    engine::Dropdown* directionDropDown = nullptr;
    void Transfer(engine::PrefabArchive& a);

protected:
    void BindControls() override;
};

}  // namespace editor::kinds
