/*
 * Transfers the touch block, which has only the InstructionItemBase fields.
 */
#include "editor/kinds/FeelTouchItem.h"

#include "platform/engine/prefab/PrefabArchive.h"

namespace editor::kinds {

void FeelTouchItem::Transfer(engine::PrefabArchive& a) {
    InstructionItemBase::Transfer(a);
}

}  // namespace editor::kinds
