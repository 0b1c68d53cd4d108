#pragma once
// IfInstructionItem: runs the blocks in its mouth when the value block in its condition slot
// gives more than 0. It has no parameters of its own.
#include "editor/kinds/ParameterInstructionItem.h"

namespace engine {
class Button;
class PrefabArchive;
}  // namespace engine

namespace editor::kinds {

class IfInstructionItem : public ParameterInstructionItem {
public:
    IfInstructionItem() : ParameterInstructionItem(program::InstructionItemType::IfInstructionItem) {}
    engine::Button* ifConditionButton = nullptr;  // the empty condition slot, never tappable
    void Transfer(engine::PrefabArchive& a);

protected:
    void BindControls() override { BindConditionButton(ifConditionButton); }
};

}  // namespace editor::kinds
