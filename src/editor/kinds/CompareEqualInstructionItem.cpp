/*
 * Transfers the equality block's controls by their prefab names and binds them to its number
 * parameters.
 */
#include "editor/kinds/CompareEqualInstructionItem.h"

#include "platform/engine/prefab/PrefabArchive.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Dropdown.h"
#include "platform/engine/ui/Text.h"

namespace editor::kinds {

void CompareEqualInstructionItem::Transfer(engine::PrefabArchive& a) {
    InstructionItemBase::Transfer(a);
    a.Field("operandAButton", operandAButton);
    a.Field("operandAText", operandAText);
    a.Field("operandBButton", operandBButton);
    a.Field("operandBText", operandBText);
}

// The names differ on purpose of use: controls are lettered A and B in the prefab, while the
// parameters are "operand1" and "operand2".
void CompareEqualInstructionItem::BindControls() {
    BindNumberField("operand1", operandAButton, operandAText);
    BindNumberField("operand2", operandBButton, operandBText);
}

}  // namespace editor::kinds
