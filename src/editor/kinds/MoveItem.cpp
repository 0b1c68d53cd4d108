/*
 * Connects a direction dropdown and a speed number field to the shared parameter wiring. Transfer
 * handles the control pointers, and BindControls then copies them into the base's tables under the
 * model's names.
 */
#include "editor/kinds/MoveItem.h"

#include "platform/engine/prefab/PrefabArchive.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Dropdown.h"
#include "platform/engine/ui/Text.h"
#include "shell/DebugUtil.h"

namespace editor::kinds {

void MoveItem::Transfer(engine::PrefabArchive& a) {
    InstructionItemBase::Transfer(a);
    a.Field("moveTypeDropDown", moveTypeDropDown);
    a.Field("speedButton", speedButton);
    a.Field("speedText", speedText);
}

void MoveItem::BindControls() {
    BindOptionList("direction", moveTypeDropDown);
    BindNumberField("speed", speedButton, speedText);
}

// Logs the same text whichever field opens.
void MoveItem::OnKeypadOpening(size_t) { shell::DebugUtil::MyLog("ShowPad"); }

}  // namespace editor::kinds
