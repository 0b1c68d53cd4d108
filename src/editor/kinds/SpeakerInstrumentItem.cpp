/*
 * Links the prefab's dropdown to the block's "sound" option list; the archive knows the same
 * control as "typeDropDown", so the two names differ.
 */
#include "editor/kinds/SpeakerInstrumentItem.h"

#include "platform/engine/prefab/PrefabArchive.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Dropdown.h"
#include "platform/engine/ui/Text.h"

namespace editor::kinds {

void SpeakerInstrumentItem::Transfer(engine::PrefabArchive& a) {
    InstructionItemBase::Transfer(a);
    a.Field("typeDropDown", typeDropDown);
}

void SpeakerInstrumentItem::BindControls() {
    BindOptionList("sound", typeDropDown);
}

}  // namespace editor::kinds
