#pragma once
// RotateAndDelayItem: turn clockwise or counter-clockwise at a speed for a number of seconds (1-3600, 3 by default).
#include "editor/kinds/ParameterInstructionItem.h"

namespace engine {
class Button;
class Dropdown;
class PrefabArchive;
class Text;
}  // namespace engine

namespace editor::kinds {

class RotateAndDelayItem : public ParameterInstructionItem {
public:
    RotateAndDelayItem() : ParameterInstructionItem(program::InstructionItemType::RotateAndDelayInstructionItem) {}
    engine::Dropdown* rotateTypeDropDown = nullptr;
    engine::Button* speedButton = nullptr;
    engine::Text* speedText = nullptr;
    engine::Button* timeButton = nullptr;
    engine::Text* timeText = nullptr;
    void Transfer(engine::PrefabArchive& a);

protected:
    void BindControls() override;
};

}  // namespace editor::kinds
