/*
 * Links the prefab's dropdown and two number fields to the block's "direction", "speed" and "time"
 * parameters. Transfer fills in the control pointers that BindControls then passes to the base
 * class, so it has to come first.
 */
#include "editor/kinds/RotateAndDelayItem.h"

#include "platform/engine/prefab/PrefabArchive.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Dropdown.h"
#include "platform/engine/ui/Text.h"

namespace editor::kinds {

void RotateAndDelayItem::Transfer(engine::PrefabArchive& a) {
    InstructionItemBase::Transfer(a);
    a.Field("rotateTypeDropDown", rotateTypeDropDown);
    a.Field("speedButton", speedButton);
    a.Field("speedText", speedText);
    a.Field("timeButton", timeButton);
    a.Field("timeText", timeText);
}

void RotateAndDelayItem::BindControls() {
    BindOptionList("direction", rotateTypeDropDown);
    BindNumberField("speed", speedButton, speedText);
    BindNumberField("time", timeButton, timeText);
}

}  // namespace editor::kinds
