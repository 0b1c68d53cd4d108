#pragma once
// CompareOperandsItem: the two number fields of the comparison blocks ("operandA", "operandB"),
// typed or given by value blocks in their slots. Each comparison kind is one subclass.
#include <string>

#include "editor/kinds/ParameterInstructionItem.h"

namespace engine {
class Button;
class PrefabArchive;
class Text;
}  // namespace engine

namespace editor::kinds {

class CompareOperandsItem : public ParameterInstructionItem {
public:
    explicit CompareOperandsItem(program::InstructionItemType type) : ParameterInstructionItem(type) {}
    engine::Button* operandAButton = nullptr;
    engine::Text* operandAText = nullptr;
    engine::Button* operandBButton = nullptr;
    engine::Text* operandBText = nullptr;

    void ClickOperandAButtonHandler() { ClickNumberField(0); }
    void OnOperandAChangedHandler(const std::string& text) { OnNumberChangedHandler(0, text); }
    void OnOperandAInputCompleteHandler(const std::string& text) { OnNumberInputCompleteHandler(0, text); }
    void ClickOperandBButtonHandler() { ClickNumberField(1); }
    void OnOperandBChangedHandler(const std::string& text) { OnNumberChangedHandler(1, text); }
    void OnOperandBInputCompleteHandler(const std::string& text) { OnNumberInputCompleteHandler(1, text); }

    void Transfer(engine::PrefabArchive& a);

protected:
    void BindControls() override;
};

}  // namespace editor::kinds
