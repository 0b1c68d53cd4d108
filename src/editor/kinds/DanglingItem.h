#pragma once
// DanglingItem: whether a side of the robot is off the ground (a value block).
#include "editor/kinds/ParameterInstructionItem.h"

namespace engine {
class Button;
class Dropdown;
class PrefabArchive;
class Text;
}  // namespace engine

namespace editor::kinds {

class DanglingItem : public ParameterInstructionItem {
public:
    DanglingItem() : ParameterInstructionItem(program::InstructionItemType::DanglingInstructionItem) {}
    engine::Dropdown* directionDropDown = nullptr;
    void Transfer(engine::PrefabArchive& a);

protected:
    void BindControls() override;
};

}  // namespace editor::kinds
