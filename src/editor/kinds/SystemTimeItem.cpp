/*
 * Transfers just the base class's fields, as this block has no controls.
 */
#include "editor/kinds/SystemTimeItem.h"

#include "platform/engine/prefab/PrefabArchive.h"

namespace editor::kinds {

void SystemTimeItem::Transfer(engine::PrefabArchive& a) {
    InstructionItemBase::Transfer(a);
}

}  // namespace editor::kinds
