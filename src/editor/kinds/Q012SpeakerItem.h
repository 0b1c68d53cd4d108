#pragma once
// Q012SpeakerItem: play one sound of a sound type; the sound list follows the type chosen.
#include "editor/kinds/ParameterInstructionItem.h"

namespace engine {
class Button;
class Dropdown;
class PrefabArchive;
class Text;
}  // namespace engine

namespace editor::kinds {

class Q012SpeakerItem : public ParameterInstructionItem {
public:
    Q012SpeakerItem() : ParameterInstructionItem(program::InstructionItemType::Q012SpeakerInstructionItem) {}
    engine::Dropdown* typeDropDown = nullptr;
    engine::Dropdown* soundDropDown = nullptr;
    void Transfer(engine::PrefabArchive& a);

protected:
    void BindControls() override;
};

}  // namespace editor::kinds
