/*
 * Joins the block's text input to its model. The model judges each added character and stores each
 * change, and its displayText is written back to the input after data is loaded or the operand
 * slot is set. Those writes skip notification, so they do not come back as edits.
 */
#include "editor/kinds/ShowItem.h"

#include "platform/engine/core/Utf8.h"
#include "platform/engine/prefab/PrefabArchive.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/InputField.h"
#include "shell/DebugUtil.h"

namespace editor::kinds {

void ShowItem::Transfer(engine::PrefabArchive& a) {
    InstructionItemBase::Transfer(a);
    a.Field("displayCharacterButton", displayCharacterButton);
    a.Field("displayCharacterInputField", displayCharacterInputField);
}

void ShowItem::InitInAwake() {
    ParameterInstructionItem::InitInAwake();
    engine::InputField* input = displayCharacterInputField;
    if (!input) return;
    // Returning 0 refuses the character. It is encoded to UTF-8 first, so the model's check sees a
    // multi-byte character whole.
    input->onValidateInput = [this](const std::string& text, int charIndex, char32_t added) -> char32_t {
        return OnValidateDisplayCharacter(text, charIndex, engine::Utf8Encode(added)) ? added : 0;
    };
    // These handlers capture this, so OnDestroy has to take them off again.
    input->onValueChanged.Add([this](const std::string& s) { OnDisplayCharacterChanged(s); });
    input->onEndEdit.Add([this](const std::string& s) { OnDisplayCharacterEnd(s); });
    input->SetTextWithoutNotify(model().displayText());
}

// A template's text cannot be edited; InitComponentsAsInstance turns the input on for an instance.
void ShowItem::InitComponentsAsTemplate() {
    ParameterInstructionItem::InitComponentsAsTemplate();
    if (displayCharacterInputField) displayCharacterInputField->SetInteractable(false);
}

void ShowItem::InitComponentsAsInstance() {
    ParameterInstructionItem::InitComponentsAsInstance();
    if (displayCharacterInputField) displayCharacterInputField->SetInteractable(true);
}

bool ShowItem::OnValidateDisplayCharacter(const std::string& text, int charIndex, const std::string& addedChar) {
    return model().ValidateDisplayCharacter(text, charIndex, addedChar);
}

void ShowItem::OnDisplayCharacterChanged(const std::string& str) {
    // A change that comes from the input itself finds the text equal and skips the write; only a
    // direct call with other text updates the input.
    if (displayCharacterInputField && displayCharacterInputField->text() != str) displayCharacterInputField->SetTextWithoutNotify(str);
    model().SetDisplayCharacter(str);
}

void ShowItem::OnDisplayCharacterEnd(const std::string&) {
    shell::DebugUtil::MyLog("EndEdit");
    if (!displayCharacterInputField) return;
    // Off and on again: the input draws its content anew.
    engine::GameObject* go = displayCharacterInputField->gameObject();
    // An input hidden by OnSlotResized stays hidden; without this check the last step would show
    // it over the block in the slot.
    if (!go->activeSelf()) return;
    go->SetActive(false);
    go->SetActive(true);
}

void ShowItem::SetSerializableInstructionItemData(const program::SerializableInstructionItemData& data) {
    // The base call goes first, so that displayText is read after the new data has been passed on.
    ParameterInstructionItem::SetSerializableInstructionItemData(data);
    if (displayCharacterInputField) displayCharacterInputField->SetTextWithoutNotify(model().displayText());
}

void ShowItem::SetOperand1InstructionItem(InstructionItemBase* item) {
    ParameterInstructionItem::SetOperand1InstructionItem(item);  // empties the text
    if (displayCharacterInputField) displayCharacterInputField->SetTextWithoutNotify(model().displayText());
}

void ShowItem::OnSlotResized() {
    // A block in the slot covers the text input.
    if (displayCharacterInputField) {
        engine::GameObject* go = displayCharacterInputField->gameObject();
        const bool free = SlotItem(Link::Operand1) == nullptr;
        // Switched only when the state differs, so a resize with the same occupancy leaves the
        // input alone.
        if (go->activeSelf() != free) go->SetActive(free);
    }
    ParameterInstructionItem::OnSlotResized();
}

void ShowItem::OnDestroy() {
    // The input may have been destroyed before this block. If it still lives, its handlers must
    // go, or a later event would call into a dead block.
    if (displayCharacterInputField && !displayCharacterInputField->IsDestroyed()) {
        displayCharacterInputField->onValueChanged.Clear();
        displayCharacterInputField->onEndEdit.Clear();
        displayCharacterInputField->onValidateInput = {};
    }
    ParameterInstructionItem::OnDestroy();
}

}  // namespace editor::kinds
