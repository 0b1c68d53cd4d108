/*
 * Links the prefab's number field to the block's "time" parameter and turns off the minus key when
 * the keypad opens for it.
 */
#include "editor/kinds/WaitTimeInstructionItem.h"

#include "editor/blocks/IValueKeypad.h"
#include "platform/engine/prefab/PrefabArchive.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Dropdown.h"
#include "platform/engine/ui/Text.h"

namespace editor::kinds {

void WaitTimeInstructionItem::Transfer(engine::PrefabArchive& a) {
    InstructionItemBase::Transfer(a);
    a.Field("timeButton", timeButton);
    a.Field("timeText", timeText);
}

void WaitTimeInstructionItem::BindControls() {
    BindNumberField("time", timeButton, timeText);
}

// The field index is ignored because this block binds a single number field.
void WaitTimeInstructionItem::OnKeypadOpened(size_t, blocks::IValueKeypad& keypad) { keypad.SetMinusButtonEnable(false); }

}  // namespace editor::kinds
