/*
 * Transfers the compass heading block, which has only the InstructionItemBase fields.
 */
#include "editor/kinds/CompassAngleItem.h"

#include "platform/engine/prefab/PrefabArchive.h"

namespace editor::kinds {

void CompassAngleItem::Transfer(engine::PrefabArchive& a) {
    InstructionItemBase::Transfer(a);
}

}  // namespace editor::kinds
