#pragma once
// InstructionCategoryPanel: one panel of the palette ("ui/scratch/palette_<category>"), a
// scrollable column of block templates. The layout lists the block layouts it offers, top to
// bottom; the panel makes them as templates (controls off, defaults shown) when it wakes. Refresh
// switches each template on or off by the catalogue's on/off table; the column closes up.
#include <string>
#include <vector>

#include "platform/engine/scene/Component.h"
#include "platform/engine/scene/WeakRef.h"

namespace engine {
class PrefabArchive;
class RectTransform;
}  // namespace engine

namespace editor::blocks {
class InstructionItemBase;
}

namespace editor::palette {

class InstructionTypeItemStorage;

class InstructionCategoryPanel : public engine::Component {
public:
    unsigned UpdateMask() const override { return 0; }

    engine::RectTransform* content = nullptr;  // the scrolled column
    std::vector<std::string> blocks;          // block layout names ("move_item"), top to bottom

    const std::vector<engine::WeakRef<blocks::InstructionItemBase>>& templates() const { return _templates; }
    // Templates whose kinds the catalogue offers are shown, the others hidden.
    void Refresh(const InstructionTypeItemStorage& storage);
    // The shown templates, top to bottom.
    std::vector<blocks::InstructionItemBase*> ShownTemplates() const;

    // Makes the templates now (once); Awake does it too, but a closed panel wakes only when shown.
    void MakeTemplates();

    void Awake() override;
    void Transfer(engine::PrefabArchive& a);

private:
    std::vector<engine::WeakRef<blocks::InstructionItemBase>> _templates;
};

}  // namespace editor::palette
