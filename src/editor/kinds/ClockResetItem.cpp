/*
 * Transfers the timer-reset block, which has only the InstructionItemBase fields.
 */
#include "editor/kinds/ClockResetItem.h"

#include "platform/engine/prefab/PrefabArchive.h"

namespace editor::kinds {

void ClockResetItem::Transfer(engine::PrefabArchive& a) {
    InstructionItemBase::Transfer(a);
}

}  // namespace editor::kinds
