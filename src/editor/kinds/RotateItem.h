#pragma once
// RotateItem: turn left or right on the spot at a speed (0-60, 25 by default).
#include "editor/kinds/ParameterInstructionItem.h"

namespace engine {
class Button;
class Dropdown;
class PrefabArchive;
class Text;
}  // namespace engine

namespace editor::kinds {

class RotateItem : public ParameterInstructionItem {
public:
    RotateItem() : ParameterInstructionItem(program::InstructionItemType::RotateInstructionItem) {}
    engine::Dropdown* rotateTypeDropDown = nullptr;
    engine::Button* speedButton = nullptr;
    engine::Text* speedText = nullptr;
    void Transfer(engine::PrefabArchive& a);

protected:
    void BindControls() override;
};

}  // namespace editor::kinds
