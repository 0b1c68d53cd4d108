/*
 * Carries a saved block of unknown kind through a load and save. Keep stores a copy and labels the
 * block with its type number; GetSerializableInstructionItem hands back a fresh copy with the
 * current position.
 */
#include "editor/kinds/PlaceholderInstructionItem.h"

#include "platform/engine/prefab/PrefabArchive.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"
#include "shell/DebugUtil.h"
#include "ui/LocalizationController.h"

namespace editor::kinds {

void PlaceholderInstructionItem::Transfer(engine::PrefabArchive& a) {
    InstructionItemBase::Transfer(a);
    a.Field("labelText", labelText);
}

void PlaceholderInstructionItem::Keep(const program::SerializableInstructionItem& item) {
    _saved = item.Clone();
    instructionItemType = item.instructionItemType;
    // No defaults may be loaded over a block that stands for saved data.
    shouldLoadDefaultData = false;
    shell::DebugUtil::MyLogWarning("Unknown block kind {0}: kept as saved, left out of runs and downloads", item.instructionItemType);
    if (labelText) labelText->SetText(ui::LocalizationController::Get(LABEL_KEY) + " " + std::to_string(item.instructionItemType));
}

program::SerializableInstructionItemPtr PlaceholderInstructionItem::GetSerializableInstructionItem() {
    // Before Keep has run there is nothing saved, so the base's item is used.
    if (!_saved) return InstructionItemBase::GetSerializableInstructionItem();
    // The position is written to a clone, leaving _saved as it was kept.
    auto item = _saved->Clone();
    if (engine::RectTransform* rect = rectTransform()) {
        item->x = rect->anchoredPosition().x;
        item->y = rect->anchoredPosition().y;
    }
    return item;
}

}  // namespace editor::kinds
