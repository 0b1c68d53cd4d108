#pragma once
// Q0FeelTouchItem: whether the head, front or back was touched (a value block).
#include "editor/kinds/ParameterInstructionItem.h"

namespace engine {
class Button;
class Dropdown;
class PrefabArchive;
class Text;
}  // namespace engine

namespace editor::kinds {

class Q0FeelTouchItem : public ParameterInstructionItem {
public:
    Q0FeelTouchItem() : ParameterInstructionItem(program::InstructionItemType::Q0FeelTouchInstructionItem) {}
    engine::Dropdown* directionDropDown = nullptr;
    void Transfer(engine::PrefabArchive& a);

protected:
    void BindControls() override;
};

}  // namespace editor::kinds
