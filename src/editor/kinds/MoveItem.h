#pragma once
// MoveItem: drive forward or backward at a speed (0-60, 50 by default).
#include "editor/kinds/ParameterInstructionItem.h"

namespace engine {
class Button;
class Dropdown;
class PrefabArchive;
class Text;
}  // namespace engine

namespace editor::kinds {

class MoveItem : public ParameterInstructionItem {
public:
    MoveItem() : ParameterInstructionItem(program::InstructionItemType::MoveInstructionItem) {}
    engine::Dropdown* moveTypeDropDown = nullptr;
    engine::Button* speedButton = nullptr;
    engine::Text* speedText = nullptr;

    void ClickSpeedButton() { ClickNumberField(0); }
    void Transfer(engine::PrefabArchive& a);

protected:
    void BindControls() override;
    void OnKeypadOpening(size_t field) override;
};

}  // namespace editor::kinds
