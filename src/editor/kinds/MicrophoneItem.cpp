/*
 * Connects one time field, a button with its text, to the shared parameter wiring. Transfer has to
 * supply both pointers before BindControls copies them.
 */
#include "editor/kinds/MicrophoneItem.h"

#include "platform/engine/prefab/PrefabArchive.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Dropdown.h"
#include "platform/engine/ui/Text.h"
#include "shell/DebugUtil.h"

namespace editor::kinds {

void MicrophoneItem::Transfer(engine::PrefabArchive& a) {
    InstructionItemBase::Transfer(a);
    a.Field("timeButton", timeButton);
    a.Field("timeText", timeText);
}

void MicrophoneItem::BindControls() {
    BindNumberField("time", timeButton, timeText);
}

// The field index is ignored, as there is just one field.
void MicrophoneItem::OnKeypadOpening(size_t) { shell::DebugUtil::MyLog("ShowPad"); }

}  // namespace editor::kinds
