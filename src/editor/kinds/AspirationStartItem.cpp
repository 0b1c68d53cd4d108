/*
 * Connects the button and text the prefab names for the suction block to its single number
 * parameter, "power".
 */
#include "editor/kinds/AspirationStartItem.h"

#include "platform/engine/prefab/PrefabArchive.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Dropdown.h"
#include "platform/engine/ui/Text.h"

namespace editor::kinds {

// The base fields go first, then this block's own two.
void AspirationStartItem::Transfer(engine::PrefabArchive& a) {
    InstructionItemBase::Transfer(a);
    a.Field("powerButton", powerButton);
    a.Field("powerText", powerText);
}

void AspirationStartItem::BindControls() {
    BindNumberField("power", powerButton, powerText);
}

}  // namespace editor::kinds
