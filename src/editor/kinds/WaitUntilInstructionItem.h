#pragma once
// WaitUntilInstructionItem: waits until the value block in its condition slot gives more than 0.
#include "editor/kinds/ParameterInstructionItem.h"

namespace engine {
class Button;
class PrefabArchive;
}  // namespace engine

namespace editor::kinds {

class WaitUntilInstructionItem : public ParameterInstructionItem {
public:
    WaitUntilInstructionItem() : ParameterInstructionItem(program::InstructionItemType::WaitUntilInstruction) {}
    engine::Button* waitUntilConditionButton = nullptr;  // the empty condition slot, never tappable
    void Transfer(engine::PrefabArchive& a);

protected:
    void BindControls() override { BindConditionButton(waitUntilConditionButton); }
};

}  // namespace editor::kinds
