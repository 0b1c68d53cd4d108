/*
 * Declares a block with two number fields and forwards its named handlers to the shared ones by
 * field index. Typing goes to the changed handler, and the finished entry to the complete handler.
 */
#pragma once
// MultiplicationInstructionItem: the product of two numbers, typed or given by value blocks in its slots.
#include <string>

#include "editor/kinds/ParameterInstructionItem.h"

namespace engine {
class Button;
class Dropdown;
class PrefabArchive;
class Text;
}  // namespace engine

namespace editor::kinds {

class MultiplicationInstructionItem : public ParameterInstructionItem {
public:
    MultiplicationInstructionItem() : ParameterInstructionItem(program::InstructionItemType::MultiplicationInstructionItem) {}
    engine::Button* multiplicandButton = nullptr;
    engine::Text* multiplicandText = nullptr;
    engine::Button* multiplierButton = nullptr;
    engine::Text* multiplierText = nullptr;

    // Index 0 here and 1 below are positions in the model's field list, while BindControls looks
    // fields up by name. The model must therefore list operand1 first and operand2 second, or a
    // tap would edit the other number.
    void ClickMultiplicandButtonHandler() { ClickNumberField(0); }
    void OnMultiplicandChangedHandler(const std::string& text) { OnNumberChangedHandler(0, text); }
    void OnMultiplicandInputCompleteHandler(const std::string& text) { OnNumberInputCompleteHandler(0, text); }
    void ClickMultiplierButtonHandler() { ClickNumberField(1); }
    void OnMultiplierChangedHandler(const std::string& text) { OnNumberChangedHandler(1, text); }
    void OnMultiplierInputCompleteHandler(const std::string& text) { OnNumberInputCompleteHandler(1, text); }

    void Transfer(engine::PrefabArchive& a);

protected:
    void BindControls() override;
};

}  // namespace editor::kinds
