/*
 * Connects one number field, a button with its text, to the model's "times" field. Transfer must
 * supply both pointers before BindControls copies them into the base's table.
 */
#include "editor/kinds/RepeatTimesInstructionItem.h"

#include "platform/engine/prefab/PrefabArchive.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Dropdown.h"
#include "platform/engine/ui/Text.h"

namespace editor::kinds {

void RepeatTimesInstructionItem::Transfer(engine::PrefabArchive& a) {
    InstructionItemBase::Transfer(a);
    a.Field("timesButton", timesButton);
    a.Field("timesText", timesText);
}

void RepeatTimesInstructionItem::BindControls() {
    BindNumberField("times", timesButton, timesText);
}

}  // namespace editor::kinds
