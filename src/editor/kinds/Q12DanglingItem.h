#pragma once
// Q12DanglingItem: whether a corner of the robot is off the ground (a value block).
#include "editor/kinds/ParameterInstructionItem.h"

namespace engine {
class Button;
class Dropdown;
class PrefabArchive;
class Text;
}  // namespace engine

namespace editor::kinds {

class Q12DanglingItem : public ParameterInstructionItem {
public:
    Q12DanglingItem() : ParameterInstructionItem(program::InstructionItemType::Q12DanglingInstructinItem) {}
    engine::Dropdown* directionDropDown = nullptr;
    void Transfer(engine::PrefabArchive& a);

protected:
    void BindControls() override;
};

}  // namespace editor::kinds
