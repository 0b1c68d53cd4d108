/*
 * Declares a block without parameters: it holds no control pointers and leaves BindControls as the
 * base class has it.
 */
#pragma once
// StopPlayItem: stop the sound playing.
#include "editor/kinds/ParameterInstructionItem.h"

namespace engine {
class PrefabArchive;
}

namespace editor::kinds {

class StopPlayItem : public ParameterInstructionItem {
public:
    StopPlayItem() : ParameterInstructionItem(program::InstructionItemType::StopPlayInstructionItem) {}
    void Transfer(engine::PrefabArchive& a);
};

}  // namespace editor::kinds
