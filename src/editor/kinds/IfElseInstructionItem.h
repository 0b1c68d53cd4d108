#pragma once
// IfElseInstructionItem: runs the blocks of its first mouth when the value block in its condition slot gives more than 0, else those of its second.
#include "editor/kinds/ParameterInstructionItem.h"

namespace engine {
class Button;
class PrefabArchive;
}  // namespace engine

namespace editor::kinds {

class IfElseInstructionItem : public ParameterInstructionItem {
public:
    IfElseInstructionItem() : ParameterInstructionItem(program::InstructionItemType::IfElseInstructionItem) {}
    engine::Button* ifConditionButton = nullptr;  // the empty condition slot, never tappable
    void Transfer(engine::PrefabArchive& a);

protected:
    void BindControls() override { BindConditionButton(ifConditionButton); }
};

}  // namespace editor::kinds
