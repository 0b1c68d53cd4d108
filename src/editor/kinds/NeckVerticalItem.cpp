/*
 * Connects a single angle dropdown to the model's "angle" list. Transfer must supply the pointer
 * before BindControls copies it into the base's table.
 */
#include "editor/kinds/NeckVerticalItem.h"

#include "platform/engine/prefab/PrefabArchive.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Dropdown.h"
#include "platform/engine/ui/Text.h"

namespace editor::kinds {

void NeckVerticalItem::Transfer(engine::PrefabArchive& a) {
    InstructionItemBase::Transfer(a);
    a.Field("angleDropDown", angleDropDown);
}

void NeckVerticalItem::BindControls() {
    BindOptionList("angle", angleDropDown);
}

}  // namespace editor::kinds
