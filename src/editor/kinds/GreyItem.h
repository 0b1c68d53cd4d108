#pragma once
// GreyItem: the brightness under one of the five line sensors (a value block).
#include "editor/kinds/ParameterInstructionItem.h"

namespace engine {
class Button;
class Dropdown;
class PrefabArchive;
class Text;
}  // namespace engine

namespace editor::kinds {

class GreyItem : public ParameterInstructionItem {
public:
    GreyItem() : ParameterInstructionItem(program::InstructionItemType::GreyInstructionItem) {}
    engine::Dropdown* directionDropDown = nullptr;
    void Transfer(engine::PrefabArchive& a);

protected:
    void BindControls() override;
};

}  // namespace editor::kinds
