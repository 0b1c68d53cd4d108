#pragma once
// BlockSearchPanel: the search field over the block templates and its results
// ("ui/scratch/block_search_panel", placed by the workspace beside the palette). Typing shows the
// templates of the matching kinds, one under the other from the top (shrunk to the panel's width
// when wider, placed after their first frame); they are templates like the
// palette's, so dragging one out places a new block. With no match a line says so. The index
// starts with the layouts main ships; the palette adds its own (search().AddLayouts). The field
// is the panel's own child and goes with it, so its listener needs no removal.
#include <string>
#include <vector>

#include "editor/palette/BlockSearch.h"
#include "platform/engine/prefab/ComponentRegistry.h"
#include "platform/engine/scene/Component.h"

namespace engine {
class GameObject;
class InputField;
class PrefabArchive;
class RectTransform;
}  // namespace engine

namespace editor::blocks {
class InstructionItemBase;
}

namespace editor::palette {

class BlockSearchPanel : public engine::Component {
public:
    static constexpr const char* PATH = "ui/scratch/block_search_panel";
    static constexpr float MARGIN = 12;  // units around and between results

    engine::InputField* searchField = nullptr;
    engine::RectTransform* resultsRoot = nullptr;
    engine::GameObject* noResults = nullptr;

    BlockSearch& search() { return _search; }
    // Shows the templates for `query` (what typing in the field does).
    void ShowResults(const std::string& query);
    const std::vector<int32_t>& resultCodes() const { return _codes; }
    std::vector<blocks::InstructionItemBase*> resultBlocks() const;

    unsigned UpdateMask() const override { return kLateUpdate; }
    void LateUpdate() override;
    void Awake() override;
    void Transfer(engine::PrefabArchive& a);

private:
    void OnTextChanged(const std::string& text);
    BlockSearch _search;
    void PlaceResults();
    std::vector<int32_t> _codes;
    bool _layoutPending = false;
};

BB_REGISTER_COMPONENT(BlockSearchPanel);

}  // namespace editor::palette
