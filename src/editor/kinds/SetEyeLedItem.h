#pragma once
// SetEyeLedItem: light the eyes in one of five colours (the first is off).
#include "editor/kinds/ParameterInstructionItem.h"

namespace engine {
class Button;
class Dropdown;
class PrefabArchive;
class Text;
}  // namespace engine

namespace editor::kinds {

class SetEyeLedItem : public ParameterInstructionItem {
public:
    SetEyeLedItem() : ParameterInstructionItem(program::InstructionItemType::SetEyeLedInstructionItem) {}
    engine::Dropdown* colorDropDown = nullptr;
    void Transfer(engine::PrefabArchive& a);

protected:
    void BindControls() override;
};

}  // namespace editor::kinds
