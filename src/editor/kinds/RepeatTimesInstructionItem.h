#pragma once
// RepeatTimesInstructionItem: runs the blocks in its mouth a number of times (10 by default).
#include "editor/kinds/ParameterInstructionItem.h"

namespace engine {
class Button;
class Dropdown;
class PrefabArchive;
class Text;
}  // namespace engine

namespace editor::kinds {

class RepeatTimesInstructionItem : public ParameterInstructionItem {
public:
    RepeatTimesInstructionItem() : ParameterInstructionItem(program::InstructionItemType::RepeatTimesInstructionItem) {}
    engine::Button* timesButton = nullptr;
    engine::Text* timesText = nullptr;
    void Transfer(engine::PrefabArchive& a);

protected:
    void BindControls() override;
};

}  // namespace editor::kinds
