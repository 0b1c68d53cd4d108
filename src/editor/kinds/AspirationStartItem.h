#pragma once
// AspirationStartItem: switch the suction on at a power (0-100, 30 by default).
#include "editor/kinds/ParameterInstructionItem.h"

namespace engine {
class Button;
class Dropdown;
class PrefabArchive;
class Text;
}  // namespace engine

namespace editor::kinds {

class AspirationStartItem : public ParameterInstructionItem {
public:
    AspirationStartItem() : ParameterInstructionItem(program::InstructionItemType::AspirationStartInstructionItem) {}
    engine::Button* powerButton = nullptr;
    engine::Text* powerText = nullptr;
    void Transfer(engine::PrefabArchive& a);

protected:
    void BindControls() override;
};

}  // namespace editor::kinds
