/*
 * Connects the tilt block's one dropdown, found under its prefab name, to the "direction"
 * parameter, a choice from a list rather than a number.
 */
#include "editor/kinds/GyroItem.h"

#include "platform/engine/prefab/PrefabArchive.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Dropdown.h"
#include "platform/engine/ui/Text.h"

namespace editor::kinds {

void GyroItem::Transfer(engine::PrefabArchive& a) {
    InstructionItemBase::Transfer(a);
    a.Field("directionDropDown", directionDropDown);
}

void GyroItem::BindControls() {
    BindOptionList("direction", directionDropDown);
}

}  // namespace editor::kinds
