/*
 * Passes the transfer of the if/else block on to InstructionItemBase.
 */
#include "editor/kinds/IfElseInstructionItem.h"

#include "platform/engine/prefab/PrefabArchive.h"

namespace editor::kinds {

void IfElseInstructionItem::Transfer(engine::PrefabArchive& a) {
    InstructionItemBase::Transfer(a);
}

}  // namespace editor::kinds
