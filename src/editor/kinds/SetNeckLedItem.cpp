/*
 * Ties two dropdowns to the option lists "color" and "type". The archive names and the parameter
 * names are separate sets of keys and need not match.
 */
#include "editor/kinds/SetNeckLedItem.h"

#include "platform/engine/prefab/PrefabArchive.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Dropdown.h"
#include "platform/engine/ui/Text.h"

namespace editor::kinds {

void SetNeckLedItem::Transfer(engine::PrefabArchive& a) {
    InstructionItemBase::Transfer(a);
    a.Field("colorDropDown", colorDropDown);
    a.Field("typeDropDown", typeDropDown);
}

void SetNeckLedItem::BindControls() {
    BindOptionList("color", colorDropDown);
    BindOptionList("type", typeDropDown);
}

}  // namespace editor::kinds
