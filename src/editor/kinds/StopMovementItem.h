/*
 * Declares a block without parameters: it holds no control pointers and leaves BindControls as the
 * base class has it.
 */
#pragma once
// StopMovementItem: stop the wheels.
#include "editor/kinds/ParameterInstructionItem.h"

namespace engine {
class PrefabArchive;
}

namespace editor::kinds {

class StopMovementItem : public ParameterInstructionItem {
public:
    StopMovementItem() : ParameterInstructionItem(program::InstructionItemType::StopMovementInstructionItem) {}
    void Transfer(engine::PrefabArchive& a);
};

}  // namespace editor::kinds
