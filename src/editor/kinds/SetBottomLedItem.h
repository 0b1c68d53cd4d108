#pragma once
// SetBottomLedItem: light the bottom in one of four colours and four patterns.
#include "editor/kinds/ParameterInstructionItem.h"

namespace engine {
class Button;
class Dropdown;
class PrefabArchive;
class Text;
}  // namespace engine

namespace editor::kinds {

class SetBottomLedItem : public ParameterInstructionItem {
public:
    SetBottomLedItem() : ParameterInstructionItem(program::InstructionItemType::SetBottomLedInstructionItem) {}
    engine::Dropdown* colorDropDown = nullptr;
    engine::Dropdown* typeDropDown = nullptr;
    void Transfer(engine::PrefabArchive& a);

protected:
    void BindControls() override;
};

}  // namespace editor::kinds
