#pragma once
// DivisionInstructionItem: the quotient of two numbers, typed or given by value blocks in its slots;
// a divisor of 0 is refused with a tip.
#include <string>

#include "editor/kinds/ParameterInstructionItem.h"

namespace engine {
class Button;
class Dropdown;
class PrefabArchive;
class Text;
}  // namespace engine

namespace editor::kinds {

class DivisionInstructionItem : public ParameterInstructionItem {
public:
    DivisionInstructionItem() : ParameterInstructionItem(program::InstructionItemType::DivisionInstructionItem) {}
    engine::Button* dividendButton = nullptr;
    engine::Text* dividendText = nullptr;
    engine::Button* divisorButton = nullptr;
    engine::Text* divisorText = nullptr;

    void ClickDividendButtonHandler() { ClickNumberField(0); }
    void OnDividendChangedHandler(const std::string& text) { OnNumberChangedHandler(0, text); }
    void OnDividendInputCompleteHandler(const std::string& text) { OnNumberInputCompleteHandler(0, text); }
    void ClickDivisorButtonHandler() { ClickNumberField(1); }
    void OnDivisorChangedHandler(const std::string& text) { OnNumberChangedHandler(1, text); }
    void OnDivisorInputCompleteHandler(const std::string& text) { OnNumberInputCompleteHandler(1, text); }

    void Transfer(engine::PrefabArchive& a);

protected:
    void BindControls() override;
};

}  // namespace editor::kinds
