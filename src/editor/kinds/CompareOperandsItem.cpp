/*
 * Transfers and binds the two number fields that the comparison blocks share.
 */
#include "editor/kinds/CompareOperandsItem.h"

#include "platform/engine/prefab/PrefabArchive.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Text.h"

namespace editor::kinds {

void CompareOperandsItem::Transfer(engine::PrefabArchive& a) {
    InstructionItemBase::Transfer(a);
    a.Field("operandAButton", operandAButton);
    a.Field("operandAText", operandAText);
    a.Field("operandBButton", operandBButton);
    a.Field("operandBText", operandBText);
}

// Operand A is bound first and B second, matching the indices 0 and 1 that the header's handlers
// pass; keep both in step when changing either.
void CompareOperandsItem::BindControls() {
    BindNumberField("operand1", operandAButton, operandAText);
    BindNumberField("operand2", operandBButton, operandBText);
}

}  // namespace editor::kinds
