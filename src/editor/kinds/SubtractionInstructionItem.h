/*
 * Declares a block with two number fields, each a button with its text. The named handlers hold no
 * logic: they forward to the base class's shared number handlers with a field index, 0 for the
 * minuend and 1 for the subtrahend.
 */
#pragma once
// SubtractionInstructionItem: the difference of two numbers, typed or given by value blocks in its slots.
#include <string>

#include "editor/kinds/ParameterInstructionItem.h"

namespace engine {
class Button;
class Dropdown;
class PrefabArchive;
class Text;
}  // namespace engine

namespace editor::kinds {

class SubtractionInstructionItem : public ParameterInstructionItem {
public:
    SubtractionInstructionItem() : ParameterInstructionItem(program::InstructionItemType::SubtractionInstructionItem) {}
    engine::Button* minuendButton = nullptr;
    engine::Text* minuendText = nullptr;
    engine::Button* subtrahendButton = nullptr;
    engine::Text* subtrahendText = nullptr;

    // The index must follow the binding order in BindControls; swapping the two bindings alone
    // would send a tap on one number to the other.
    void ClickMinuendButtonHandler() { ClickNumberField(0); }
    void OnMinuendChangedHandler(const std::string& text) { OnNumberChangedHandler(0, text); }
    void OnMinuendInputCompleteHandler(const std::string& text) { OnNumberInputCompleteHandler(0, text); }
    void ClickSubtrahendButtonHandler() { ClickNumberField(1); }
    void OnSubtrahendChangedHandler(const std::string& text) { OnNumberChangedHandler(1, text); }
    void OnSubtrahendInputCompleteHandler(const std::string& text) { OnNumberInputCompleteHandler(1, text); }

    void Transfer(engine::PrefabArchive& a);

protected:
    void BindControls() override;
};

}  // namespace editor::kinds
