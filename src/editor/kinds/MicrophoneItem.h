#pragma once
// MicrophoneItem: how loud it is around the robot over a few seconds (1-60, 3 by default; a value block).
#include "editor/kinds/ParameterInstructionItem.h"

namespace engine {
class Button;
class Dropdown;
class PrefabArchive;
class Text;
}  // namespace engine

namespace editor::kinds {

class MicrophoneItem : public ParameterInstructionItem {
public:
    MicrophoneItem() : ParameterInstructionItem(program::InstructionItemType::MicrophoneInstructionItem) {}
    engine::Button* timeButton = nullptr;
    engine::Text* timeText = nullptr;
    void Transfer(engine::PrefabArchive& a);

protected:
    void BindControls() override;
    void OnKeypadOpening(size_t field) override;
};

}  // namespace editor::kinds
