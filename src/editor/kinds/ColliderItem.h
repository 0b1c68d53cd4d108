#pragma once
// ColliderItem: whether a bumper on one side was hit (a value block).
#include "editor/kinds/ParameterInstructionItem.h"

namespace engine {
class Button;
class Dropdown;
class PrefabArchive;
class Text;
}  // namespace engine

namespace editor::kinds {

class ColliderItem : public ParameterInstructionItem {
public:
    ColliderItem() : ParameterInstructionItem(program::InstructionItemType::ColliderInstructionItem) {}
    engine::Dropdown* directionDropDown = nullptr;
    void Transfer(engine::PrefabArchive& a);

protected:
    void BindControls() override;
};

}  // namespace editor::kinds
