#pragma once
// AdditionInstructionItem: the sum of two numbers, typed or given by value blocks in its slots.
#include "editor/kinds/ParameterInstructionItem.h"

namespace engine {
class Button;
class Dropdown;
class PrefabArchive;
class Text;
}  // namespace engine

namespace editor::kinds {

class AdditionInstructionItem : public ParameterInstructionItem {
public:
    AdditionInstructionItem() : ParameterInstructionItem(program::InstructionItemType::AdditionInstructionItem) {}
    engine::Button* operand1Button = nullptr;
    engine::Text* operand1Text = nullptr;
    engine::Button* operand2Button = nullptr;
    engine::Text* operand2Text = nullptr;
    void Transfer(engine::PrefabArchive& a);

protected:
    void BindControls() override;
};

}  // namespace editor::kinds
