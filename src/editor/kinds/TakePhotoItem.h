#pragma once
// TakePhotoItem: take a photo with the robot's camera.
#include "editor/kinds/ParameterInstructionItem.h"

namespace engine {
class PrefabArchive;
}

namespace editor::kinds {

class TakePhotoItem : public ParameterInstructionItem {
public:
    TakePhotoItem() : ParameterInstructionItem(program::InstructionItemType::TakePhotoInstructionItem) {}
    void Transfer(engine::PrefabArchive& a);
};

}  // namespace editor::kinds
