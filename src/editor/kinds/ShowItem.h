#pragma once
// ShowItem: shows a text on the robot's display, or the value of the block in its slot. The text
// input takes at most 19 bytes of UTF-8; a value block in the slot empties the text.
#include <string>

#include "editor/kinds/ParameterInstructionItem.h"

namespace engine {
class Button;
class InputField;
class PrefabArchive;
}  // namespace engine

namespace editor::kinds {

class ShowItem : public ParameterInstructionItem {
public:
    ShowItem() : ParameterInstructionItem(program::InstructionItemType::ShowInstructionItem) {}
    engine::Button* displayCharacterButton = nullptr;
    engine::InputField* displayCharacterInputField = nullptr;

    // The text input's hooks: per character, per change, end of editing.
    bool OnValidateDisplayCharacter(const std::string& text, int charIndex, const std::string& addedChar);
    void OnDisplayCharacterChanged(const std::string& str);
    void OnDisplayCharacterEnd(const std::string& str);

    void InitInAwake() override;
    void InitComponentsAsTemplate() override;
    void InitComponentsAsInstance() override;
    void SetSerializableInstructionItemData(const program::SerializableInstructionItemData& data) override;
    void SetOperand1InstructionItem(InstructionItemBase* item) override;
    void OnSlotResized() override;
    void OnDestroy() override;
    void Transfer(engine::PrefabArchive& a);
};

}  // namespace editor::kinds
