#include "editor/kinds/RepeatUntilInstructionItem.h"

#include "platform/engine/prefab/PrefabArchive.h"

namespace editor::kinds {

void RepeatUntilInstructionItem::Transfer(engine::PrefabArchive& a) {
    InstructionItemBase::Transfer(a);
}

}  // namespace editor::kinds
