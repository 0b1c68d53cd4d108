#pragma once
// RepeatUntilInstructionItem: runs the blocks in its mouth until the value block in its condition slot gives more than 0.
#include "editor/kinds/ParameterInstructionItem.h"

namespace engine {
class Button;
class PrefabArchive;
}  // namespace engine

namespace editor::kinds {

class RepeatUntilInstructionItem : public ParameterInstructionItem {
public:
    RepeatUntilInstructionItem() : ParameterInstructionItem(program::InstructionItemType::RepeatUntilInstructionItem) {}
    engine::Button* repeatUntilConditionButton = nullptr;  // the empty condition slot, never tappable
    void Transfer(engine::PrefabArchive& a);

protected:
    void BindControls() override { BindConditionButton(repeatUntilConditionButton); }
};

}  // namespace editor::kinds
