#pragma once
// SpeakerAnimalItem: play one of six animal sounds.
#include "editor/kinds/ParameterInstructionItem.h"

namespace engine {
class Button;
class Dropdown;
class PrefabArchive;
class Text;
}  // namespace engine

namespace editor::kinds {

class SpeakerAnimalItem : public ParameterInstructionItem {
public:
    SpeakerAnimalItem() : ParameterInstructionItem(program::InstructionItemType::SpeakerAnimalInstructionItem) {}
    engine::Dropdown* typeDropDown = nullptr;
    void Transfer(engine::PrefabArchive& a);

protected:
    void BindControls() override;
};

}  // namespace editor::kinds
