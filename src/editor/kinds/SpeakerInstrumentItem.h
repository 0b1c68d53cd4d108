#pragma once
// SpeakerInstrumentItem: play one of six instrument sounds.
#include "editor/kinds/ParameterInstructionItem.h"

namespace engine {
class Button;
class Dropdown;
class PrefabArchive;
class Text;
}  // namespace engine

namespace editor::kinds {

class SpeakerInstrumentItem : public ParameterInstructionItem {
public:
    SpeakerInstrumentItem() : ParameterInstructionItem(program::InstructionItemType::SpeakerInstrumentInstructionItem) {}
    engine::Dropdown* typeDropDown = nullptr;
    void Transfer(engine::PrefabArchive& a);

protected:
    void BindControls() override;
};

}  // namespace editor::kinds
