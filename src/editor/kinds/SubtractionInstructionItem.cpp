/*
 * Links the prefab's two number fields to the parameters "operand1" and "operand2".
 */
#include "editor/kinds/SubtractionInstructionItem.h"

#include "platform/engine/prefab/PrefabArchive.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Dropdown.h"
#include "platform/engine/ui/Text.h"

namespace editor::kinds {

void SubtractionInstructionItem::Transfer(engine::PrefabArchive& a) {
    InstructionItemBase::Transfer(a);
    a.Field("minuendButton", minuendButton);
    a.Field("minuendText", minuendText);
    a.Field("subtrahendButton", subtrahendButton);
    a.Field("subtrahendText", subtrahendText);
}

void SubtractionInstructionItem::BindControls() {
    // The minuend is bound first and the subtrahend second, matching the indices 0 and 1 that the
    // header's handlers pass.
    BindNumberField("operand1", minuendButton, minuendText);
    BindNumberField("operand2", subtrahendButton, subtrahendText);
}

}  // namespace editor::kinds
