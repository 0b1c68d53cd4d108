#include "editor/kinds/WaitUntilInstructionItem.h"

#include "platform/engine/prefab/PrefabArchive.h"

namespace editor::kinds {

void WaitUntilInstructionItem::Transfer(engine::PrefabArchive& a) {
    InstructionItemBase::Transfer(a);
}

}  // namespace editor::kinds
