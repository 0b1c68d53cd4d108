/*
 * Looks a key up through LocalizationController and writes the result into the element's Text; an
 * empty key leaves that Text as the layout set it.
 */
#include "ui/LocalizedText.h"

#include "platform/engine/scene/PrefabArchive.h"
#include "platform/engine/ui/Text.h"
#include "ui/LocalizationController.h"

namespace ui {

void LocalizedText::Refresh() {
    if (key.empty()) return;
    if (auto* t = GetComponent<engine::Text>()) t->SetText(LocalizationController::Get(key));
}

void LocalizedText::Transfer(engine::PrefabArchive& a) { a.Field("key", key); }

}  // namespace ui
