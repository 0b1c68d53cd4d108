#pragma once
// SpeakerIntroductionItem: say one of six spoken lines.
#include "editor/kinds/ParameterInstructionItem.h"

namespace engine {
class Button;
class Dropdown;
class PrefabArchive;
class Text;
}  // namespace engine

namespace editor::kinds {

class SpeakerIntroductionItem : public ParameterInstructionItem {
public:
    SpeakerIntroductionItem() : ParameterInstructionItem(program::InstructionItemType::SpeakerIntroductionInstructionItem) {}
    engine::Dropdown* typeDropDown = nullptr;
    void Transfer(engine::PrefabArchive& a);

protected:
    void BindControls() override;
};

}  // namespace editor::kinds
