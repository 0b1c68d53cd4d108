/*
 * Transfers the compass check block, which has only the InstructionItemBase fields.
 */
#include "editor/kinds/CompassCheckItem.h"

#include "platform/engine/prefab/PrefabArchive.h"

namespace editor::kinds {

void CompassCheckItem::Transfer(engine::PrefabArchive& a) {
    InstructionItemBase::Transfer(a);
}

}  // namespace editor::kinds
