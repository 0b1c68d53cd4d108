/*
 * Transfers the if block's base fields and its condition button, the pointer that BindControls
 * hands to BindConditionButton.
 */
#include "editor/kinds/IfInstructionItem.h"

#include "platform/engine/prefab/PrefabArchive.h"
#include "platform/engine/ui/Button.h"

namespace editor::kinds {

void IfInstructionItem::Transfer(engine::PrefabArchive& a) {
    InstructionItemBase::Transfer(a);
    a.Field("ifConditionButton", ifConditionButton);
}

}  // namespace editor::kinds
