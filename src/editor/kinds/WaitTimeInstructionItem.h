#pragma once
// WaitTimeInstructionItem: waits a number of seconds (decimals allowed, 1 by default).
#include "editor/kinds/ParameterInstructionItem.h"

namespace engine {
class Button;
class Dropdown;
class PrefabArchive;
class Text;
}  // namespace engine

namespace editor::kinds {

class WaitTimeInstructionItem : public ParameterInstructionItem {
public:
    WaitTimeInstructionItem() : ParameterInstructionItem(program::InstructionItemType::WaitTimeInstruction) {}
    engine::Button* timeButton = nullptr;
    engine::Text* timeText = nullptr;
    void Transfer(engine::PrefabArchive& a);

protected:
    void BindControls() override;
    // No negative wait can be typed.
    void OnKeypadOpened(size_t field, blocks::IValueKeypad& keypad) override;
};

}  // namespace editor::kinds
