/*
 * Passes the archive to the base block; this kind binds no controls.
 */
#include "editor/kinds/Q012ObstaclesDistanceItem.h"

#include "platform/engine/prefab/PrefabArchive.h"

namespace editor::kinds {

void Q012ObstaclesDistanceItem::Transfer(engine::PrefabArchive& a) {
    InstructionItemBase::Transfer(a);
}

}  // namespace editor::kinds
