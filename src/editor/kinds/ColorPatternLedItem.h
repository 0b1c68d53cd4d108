#pragma once
// ColorPatternLedItem: the colour and pattern lists of the light blocks that take both ("color",
// "type"). Each such light is one subclass.
#include "editor/kinds/ParameterInstructionItem.h"

namespace engine {
class Dropdown;
class PrefabArchive;
}  // namespace engine

namespace editor::kinds {

class ColorPatternLedItem : public ParameterInstructionItem {
public:
    explicit ColorPatternLedItem(program::InstructionItemType type) : ParameterInstructionItem(type) {}
    engine::Dropdown* colorDropDown = nullptr;
    engine::Dropdown* typeDropDown = nullptr;
    void Transfer(engine::PrefabArchive& a);

protected:
    void BindControls() override;
};

}  // namespace editor::kinds
