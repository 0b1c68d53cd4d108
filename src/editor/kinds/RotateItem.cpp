/*
 * Links the prefab's controls to the block's "direction" and "speed" parameters. Transfer supplies
 * the pointers and BindControls passes them on, the speed as a button with its text.
 */
#include "editor/kinds/RotateItem.h"

#include "platform/engine/prefab/PrefabArchive.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Dropdown.h"
#include "platform/engine/ui/Text.h"

namespace editor::kinds {

void RotateItem::Transfer(engine::PrefabArchive& a) {
    InstructionItemBase::Transfer(a);
    a.Field("rotateTypeDropDown", rotateTypeDropDown);
    a.Field("speedButton", speedButton);
    a.Field("speedText", speedText);
}

void RotateItem::BindControls() {
    BindOptionList("direction", rotateTypeDropDown);
    BindNumberField("speed", speedButton, speedText);
}

}  // namespace editor::kinds
