/*
 * Connects the type and sound dropdowns to the model's lists. Choosing a type goes through the
 * base, whose refresh then replaces the sound labels if the model changed them.
 */
#include "editor/kinds/Q012SpeakerItem.h"

#include "platform/engine/prefab/PrefabArchive.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Dropdown.h"
#include "platform/engine/ui/Text.h"

namespace editor::kinds {

void Q012SpeakerItem::Transfer(engine::PrefabArchive& a) {
    InstructionItemBase::Transfer(a);
    a.Field("typeDropDown", typeDropDown);
    a.Field("soundDropDown", soundDropDown);
}

void Q012SpeakerItem::BindControls() {
    BindOptionList("type", typeDropDown);
    BindOptionList("sound", soundDropDown);
}

}  // namespace editor::kinds
