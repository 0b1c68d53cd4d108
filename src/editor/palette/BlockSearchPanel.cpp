/*
 * Shows the blocks matching a search text as live templates stacked in a column. A text change
 * runs ShowResults, which drops the old results, queries the index and instantiates the matches at
 * zero scale. LateUpdate then runs PlaceResults once, which measures what each block draws, scales
 * it and sets its position. _layoutPending links the two steps.
 */
#include "editor/palette/BlockSearchPanel.h"

#include <algorithm>

#include "editor/blocks/InstructionItemBase.h"
#include "platform/engine/prefab/Prefab.h"
#include "platform/engine/prefab/PrefabArchive.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/RectTransform.h"
#include "ui/LocalizationController.h"

namespace editor::palette {

void BlockSearchPanel::Awake() {
    _search.AddLayouts(BlockSearch::DefaultLayouts());
    if (searchField)
        searchField->onValueChanged.Add(engine::Delegate<void(const std::string&)>::Member(this, &BlockSearchPanel::OnTextChanged));
}

void BlockSearchPanel::OnTextChanged(const std::string& text) { ShowResults(text); }

void BlockSearchPanel::ShowResults(const std::string& query) {
    if (!resultsRoot) return;
    // Children already marked for destruction may still be listed here, so they are skipped;
    // resultBlocks filters them out for the same reason.
    for (const auto& ch : resultsRoot->gameObject()->children())
        if (!ch->IsDestroyPending()) engine::GameObject::Destroy(ch.get());
    _codes = _search.Find(query, [](const std::string& key) { return ui::LocalizationController::Get(key); });
    for (int32_t code : _codes) {
        const BlockSearch::Template* t = _search.FindTemplate(code);
        auto prefab = t ? engine::Prefab::Load("ui/scratch/blocks/" + t->layout) : nullptr;
        // The code stays in _codes even when its layout does not load, so resultCodes can be
        // longer than resultBlocks.
        if (!prefab) continue;
        auto* rect = prefab->Instantiate(resultsRoot->gameObject())->GetComponent<engine::RectTransform>();
        // Anchored to the top left corner of the root, which the position formula in PlaceResults
        // relies on.
        rect->SetAnchors({0, 1}, {0, 1});
        rect->SetLocalScale({0, 0, 1});  // shown once placed (their shapes are sized on Start)
    }
    _layoutPending = true;
    // A blank query also yields no codes, but must not bring up the no-match element.
    const bool typed = !query.empty() && query.find_first_not_of(" \t") != std::string::npos;
    if (noResults) noResults->SetActive(typed && _codes.empty());
}

void BlockSearchPanel::LateUpdate() {
    if (!_layoutPending) return;
    // Several queries before this point lead to a single placement, for the latest results.
    _layoutPending = false;
    PlaceResults();
}

// One under the other, each shrunk to the panel's width when wider, spaced by what it draws (a
// C-shaped block's mouth reaches below its own rectangle).
void BlockSearchPanel::PlaceResults() {
    // resultsRoot is not null here: ShowResults returns before setting _layoutPending when there
    // is none.
    const float width = resultsRoot->rect().width - 2 * MARGIN;
    float y = MARGIN;
    for (auto* block : resultBlocks()) {
        auto* rect = block->rectTransform();
        // Measuring needs full scale; at the zero scale set by ShowResults, points could not be
        // transformed back into the block's space.
        rect->SetLocalScale({1, 1, 1});
        rect->SetAnchoredPosition({0, 0});
        const engine::Vector2 size = rect->size();
        // The rectangle's top left corner relative to its pivot: size 100 x 40 with a centred
        // pivot gives (-50, 20).
        const engine::Vector2 topLeft{-rect->pivot().x * size.x, (1 - rect->pivot().y) * size.y};
        float right = topLeft.x + size.x, bottom = topLeft.y - size.y;
        for (auto* r : block->gameObject()->GetComponentsInChildren<engine::RectTransform>()) {
            engine::Vector3 c[4];
            r->GetWorldCorners(c);
            for (const auto& w : c) {
                // Corners are taken in the block's own space, so right and bottom grow to cover
                // children that stick out. Overhang to the left or top is not measured.
                const engine::Vector2 p = rect->InverseTransformPoint(w);
                right = std::max(right, p.x);
                bottom = std::min(bottom, p.y);
            }
        }
        const float drawnWidth = right - topLeft.x, drawnHeight = topLeft.y - bottom;
        // Shrinks and never enlarges: with 300 units available, a drawn width of 400 gives 0.75,
        // and one of 200 stays at 1.
        const float scale = drawnWidth > width && drawnWidth > 0 ? width / drawnWidth : 1.0f;
        rect->SetLocalScale({scale, scale, 1});
        // Offsets the pivot so that the scaled top left corner lands at (MARGIN, -y). With the
        // corner at (-50, 20), scale 1 and y = 12, the position is (62, -32).
        rect->SetAnchoredPosition({MARGIN - topLeft.x * scale, -y - topLeft.y * scale});
        // y counts downwards as a positive number: a drawn height of 100 at scale 0.75 moves it
        // from 12 to 99.
        y += drawnHeight * scale + MARGIN;
    }
}

std::vector<blocks::InstructionItemBase*> BlockSearchPanel::resultBlocks() const {
    std::vector<blocks::InstructionItemBase*> out;
    if (!resultsRoot) return out;
    for (const auto& ch : resultsRoot->gameObject()->children())
        if (auto* b = ch->GetComponent<blocks::InstructionItemBase>(); b && !ch->IsDestroyPending()) out.push_back(b);
    return out;
}

void BlockSearchPanel::Transfer(engine::PrefabArchive& a) {
    a.Field("searchField", searchField);
    a.Field("resultsRoot", resultsRoot);
    a.Field("noResults", noResults);
}

}  // namespace editor::palette
