/*
 * Builds the category panels from their layouts, then keeps two things in step: which panel is
 * active and which blocks the panels offer. Awake fills the panel slots, makes sure a catalogue
 * exists, offers every block and opens the first category. Later robot changes go to the catalogue
 * first and from there to each loaded panel.
 */
#include "editor/palette/BlockPalette.h"

#include <string>

#include "editor/palette/InstructionCategoryPanel.h"
#include "editor/palette/InstructionTypeItemStorage.h"
#include "platform/engine/prefab/Prefab.h"
#include "platform/engine/prefab/PrefabArchive.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/ui/RectTransform.h"
#include "shell/DebugUtil.h"

namespace editor::palette {

void BlockPalette::Transfer(engine::PrefabArchive& a) {
    a.Field("storage", storage);
    a.Field("panelRoot", panelRoot);
}

void BlockPalette::Awake() {
    engine::GameObject* root = panelRoot ? panelRoot->gameObject() : gameObject();
    for (size_t i = 0; i < PANEL_COUNT; ++i) {
        std::string err;
        auto prefab = engine::Prefab::Load(PANEL_LAYOUTS[i], &err);
        if (!prefab) {
            shell::DebugUtil::MyLogError("palette panel {0} not loaded: {1}", PANEL_LAYOUTS[i], err);
            // A failed layout leaves its slot null, so the later panels keep their category index;
            // the other methods check for null slots.
            continue;
        }
        engine::GameObject* go = prefab->Instantiate(root);
        _panels[i] = go->GetComponent<InstructionCategoryPanel>();
    }
    // Must come before ShowBlocksFor, which does nothing without a catalogue.
    if (!storage) storage = gameObject()->AddComponent<InstructionTypeItemStorage>();
    ShowBlocksFor(std::nullopt);
    OpenPanel(0);
}

void BlockPalette::OpenPanel(size_t category) {
    // SetActive is called just where the state changes, so reopening the open panel touches
    // nothing.
    for (size_t i = 0; i < PANEL_COUNT; ++i)
        if (_panels[i] && _panels[i]->gameObject()->activeSelf() != (i == category)) _panels[i]->gameObject()->SetActive(i == category);
}

int BlockPalette::openPanel() const {
    for (size_t i = 0; i < PANEL_COUNT; ++i)
        if (_panels[i] && _panels[i]->gameObject()->activeSelf()) return static_cast<int>(i);
    return -1;
}

void BlockPalette::ShowBlocksFor(std::optional<int> robotType) {
    if (!storage) return;
    // The catalogue must change before the loop, because each panel's Refresh asks it which blocks
    // are offered.
    storage->OfferFor(robotType);
    for (auto* p : _panels)
        if (p) p->Refresh(*storage);
}

}  // namespace editor::palette
