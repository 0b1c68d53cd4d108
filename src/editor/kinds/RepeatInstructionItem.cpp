/*
 * Passes the archive to the base block; this kind binds no controls.
 */
#include "editor/kinds/RepeatInstructionItem.h"

#include "platform/engine/prefab/PrefabArchive.h"

namespace editor::kinds {

void RepeatInstructionItem::Transfer(engine::PrefabArchive& a) {
    InstructionItemBase::Transfer(a);
}

}  // namespace editor::kinds
