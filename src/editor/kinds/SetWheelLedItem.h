#pragma once
// SetWheelLedItem: light the wheels in one of four colours and four patterns.
#include "editor/kinds/ParameterInstructionItem.h"

namespace engine {
class Button;
class Dropdown;
class PrefabArchive;
class Text;
}  // namespace engine

namespace editor::kinds {

class SetWheelLedItem : public ParameterInstructionItem {
public:
    SetWheelLedItem() : ParameterInstructionItem(program::InstructionItemType::SetWheelLedInstructionItem) {}
    engine::Dropdown* colorDropDown = nullptr;
    engine::Dropdown* typeDropDown = nullptr;
    void Transfer(engine::PrefabArchive& a);

protected:
    void BindControls() override;
};

}  // namespace editor::kinds
