/*
 * Carries the condition button through the prefab archive under its field name, after the base
 * fields; BindControls in the header then uses it.
 */
#include "editor/kinds/RepeatUntilInstructionItem.h"

#include "platform/engine/prefab/PrefabArchive.h"
#include "platform/engine/ui/Button.h"

namespace editor::kinds {

void RepeatUntilInstructionItem::Transfer(engine::PrefabArchive& a) {
    InstructionItemBase::Transfer(a);
    a.Field("repeatUntilConditionButton", repeatUntilConditionButton);
}

}  // namespace editor::kinds
