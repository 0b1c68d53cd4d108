/*
 * Gives the light blocks that derive from it their two dropdowns, transferred by name and then
 * tied to the "color" and "type" parameters.
 */
#include "editor/kinds/ColorPatternLedItem.h"

#include "platform/engine/prefab/PrefabArchive.h"
#include "platform/engine/ui/Dropdown.h"

namespace editor::kinds {

void ColorPatternLedItem::Transfer(engine::PrefabArchive& a) {
    InstructionItemBase::Transfer(a);
    a.Field("colorDropDown", colorDropDown);
    a.Field("typeDropDown", typeDropDown);
}

void ColorPatternLedItem::BindControls() {
    BindOptionList("color", colorDropDown);
    BindOptionList("type", typeDropDown);
}

}  // namespace editor::kinds
