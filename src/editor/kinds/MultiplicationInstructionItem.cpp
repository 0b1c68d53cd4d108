/*
 * Hooks two number fields to the model's operands. Transfer must supply the pointers before
 * BindControls copies them.
 */
#include "editor/kinds/MultiplicationInstructionItem.h"

#include "platform/engine/prefab/PrefabArchive.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Dropdown.h"
#include "platform/engine/ui/Text.h"

namespace editor::kinds {

void MultiplicationInstructionItem::Transfer(engine::PrefabArchive& a) {
    InstructionItemBase::Transfer(a);
    a.Field("multiplicandButton", multiplicandButton);
    a.Field("multiplicandText", multiplicandText);
    a.Field("multiplierButton", multiplierButton);
    a.Field("multiplierText", multiplierText);
}

void MultiplicationInstructionItem::BindControls() {
    // The names matter beyond lookup: "operand1" and "operand2" get the operator keypad and are
    // hidden while their slot holds a block.
    BindNumberField("operand1", multiplicandButton, multiplicandText);
    BindNumberField("operand2", multiplierButton, multiplierText);
}

}  // namespace editor::kinds
