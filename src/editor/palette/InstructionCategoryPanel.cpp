/*
 * Fills one category with block templates and shows or hides them as the catalogue allows. Awake
 * instantiates the listed layouts under content; Refresh then switches each template by its block
 * type, without creating or destroying any.
 */
#include "editor/palette/InstructionCategoryPanel.h"

#include "editor/blocks/InstructionItemBase.h"
#include "editor/palette/InstructionTypeItemStorage.h"
#include "platform/engine/prefab/Prefab.h"
#include "platform/engine/prefab/PrefabArchive.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/ui/RectTransform.h"
#include "shell/DebugUtil.h"

namespace editor::palette {

void InstructionCategoryPanel::Transfer(engine::PrefabArchive& a) {
    a.Field("content", content);
    a.Field("blocks", blocks);
}

void InstructionCategoryPanel::Awake() { MakeTemplates(); }

void InstructionCategoryPanel::MakeTemplates() {
    // Templates already made are not made again, so a repeated call adds no duplicates.
    if (!content || !_templates.empty()) return;
    for (const std::string& name : blocks) {
        std::string err;
        auto prefab = engine::Prefab::Load(InstructionTypeItemStorage::BLOCK_LAYOUT_FOLDER + name, &err);
        if (!prefab) {
            shell::DebugUtil::MyLogError("palette block {0} not loaded: {1}", name, err);
            // One layout that fails to load costs just its own entry; the rest of the list is
            // still made.
            continue;
        }
        engine::GameObject* go = prefab->Instantiate(content->gameObject());
        if (auto* block = go->GetComponent<blocks::InstructionItemBase>())
            _templates.emplace_back(block);
        else
            engine::GameObject::Destroy(go);
    }
}

void InstructionCategoryPanel::Refresh(const InstructionTypeItemStorage& storage) {
    for (const auto& t : _templates)
        if (blocks::InstructionItemBase* block = t.get()) {
            // The type is read from the block on each refresh, not remembered from creation.
            const bool on = storage.IsOffered(block->instructionItemType);
            if (block->gameObject()->activeSelf() != on) block->gameObject()->SetActive(on);
        }
}

// Goes by each template's own active flag, so the result is the same whether or not the panel
// itself is open, in the order of the blocks list.
std::vector<blocks::InstructionItemBase*> InstructionCategoryPanel::ShownTemplates() const {
    std::vector<blocks::InstructionItemBase*> shown;
    for (const auto& t : _templates)
        if (blocks::InstructionItemBase* block = t.get(); block && block->gameObject()->activeSelf()) shown.push_back(block);
    return shown;
}

}  // namespace editor::palette
