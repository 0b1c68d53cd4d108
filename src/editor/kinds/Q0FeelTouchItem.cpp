/*
 * Connects a single direction dropdown to the model's "direction" list. Transfer must supply the
 * pointer before BindControls copies it into the base's table.
 */
#include "editor/kinds/Q0FeelTouchItem.h"

#include "platform/engine/prefab/PrefabArchive.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Dropdown.h"
#include "platform/engine/ui/Text.h"

namespace editor::kinds {

void Q0FeelTouchItem::Transfer(engine::PrefabArchive& a) {
    InstructionItemBase::Transfer(a);
    a.Field("directionDropDown", directionDropDown);
}

void Q0FeelTouchItem::BindControls() {
    BindOptionList("direction", directionDropDown);
}

}  // namespace editor::kinds
