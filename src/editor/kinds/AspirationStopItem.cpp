/*
 * Transfers the suction-off block, which adds no fields to those of InstructionItemBase.
 */
#include "editor/kinds/AspirationStopItem.h"

#include "platform/engine/prefab/PrefabArchive.h"

namespace editor::kinds {

void AspirationStopItem::Transfer(engine::PrefabArchive& a) {
    InstructionItemBase::Transfer(a);
}

}  // namespace editor::kinds
