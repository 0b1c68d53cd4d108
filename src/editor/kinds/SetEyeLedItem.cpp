/*
 * Links the prefab's colour dropdown to the block's "color" option list: Transfer supplies the
 * pointer, BindControls passes it to the base class.
 */
#include "editor/kinds/SetEyeLedItem.h"

#include "platform/engine/prefab/PrefabArchive.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Dropdown.h"
#include "platform/engine/ui/Text.h"

namespace editor::kinds {

void SetEyeLedItem::Transfer(engine::PrefabArchive& a) {
    InstructionItemBase::Transfer(a);
    a.Field("colorDropDown", colorDropDown);
}

void SetEyeLedItem::BindControls() {
    BindOptionList("color", colorDropDown);
}

}  // namespace editor::kinds
