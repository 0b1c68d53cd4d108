/*
 * Transfers the division block's controls and binds them to its number parameters.
 */
#include "editor/kinds/DivisionInstructionItem.h"

#include "platform/engine/prefab/PrefabArchive.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Dropdown.h"
#include "platform/engine/ui/Text.h"

namespace editor::kinds {

void DivisionInstructionItem::Transfer(engine::PrefabArchive& a) {
    InstructionItemBase::Transfer(a);
    a.Field("dividendButton", dividendButton);
    a.Field("dividendText", dividendText);
    a.Field("divisorButton", divisorButton);
    a.Field("divisorText", divisorText);
}

// The order matters to the result: the dividend is "operand1" and index 0 in the header's
// handlers, the divisor "operand2" and index 1.
void DivisionInstructionItem::BindControls() {
    BindNumberField("operand1", dividendButton, dividendText);
    BindNumberField("operand2", divisorButton, divisorText);
}

}  // namespace editor::kinds
