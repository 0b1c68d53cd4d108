/*
 * Connects the two operand controls of the addition block, which the prefab names, to its number
 * parameters "operand1" and "operand2".
 */
#include "editor/kinds/AdditionInstructionItem.h"

#include "platform/engine/prefab/PrefabArchive.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Dropdown.h"
#include "platform/engine/ui/Text.h"

namespace editor::kinds {

// The strings are the archive's keys; a prefab that uses another name would not match.
void AdditionInstructionItem::Transfer(engine::PrefabArchive& a) {
    InstructionItemBase::Transfer(a);
    a.Field("operand1Button", operand1Button);
    a.Field("operand1Text", operand1Text);
    a.Field("operand2Button", operand2Button);
    a.Field("operand2Text", operand2Text);
}

void AdditionInstructionItem::BindControls() {
    BindNumberField("operand1", operand1Button, operand1Text);
    BindNumberField("operand2", operand2Button, operand2Text);
}

}  // namespace editor::kinds
