#pragma once
// NeckVerticalItem: tilt the head up or down to one of seven angles (0 by default).
#include "editor/kinds/ParameterInstructionItem.h"

namespace engine {
class Button;
class Dropdown;
class PrefabArchive;
class Text;
}  // namespace engine

namespace editor::kinds {

class NeckVerticalItem : public ParameterInstructionItem {
public:
    NeckVerticalItem() : ParameterInstructionItem(program::InstructionItemType::NeckVerticalMoveInstructionItem) {}
    engine::Dropdown* angleDropDown = nullptr;
    void Transfer(engine::PrefabArchive& a);

protected:
    void BindControls() override;
};

}  // namespace editor::kinds
