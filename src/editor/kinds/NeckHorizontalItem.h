#pragma once
// NeckHorizontalItem: turn the head left or right to one of nine angles (0 by default).
#include "editor/kinds/ParameterInstructionItem.h"

namespace engine {
class Button;
class Dropdown;
class PrefabArchive;
class Text;
}  // namespace engine

namespace editor::kinds {

class NeckHorizontalItem : public ParameterInstructionItem {
public:
    NeckHorizontalItem() : ParameterInstructionItem(program::InstructionItemType::NeckHorizontalInstructionItem) {}
    engine::Dropdown* angleDropDown = nullptr;
    void Transfer(engine::PrefabArchive& a);

protected:
    void BindControls() override;
};

}  // namespace editor::kinds
