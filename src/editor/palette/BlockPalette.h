#pragma once
// BlockPalette: the five category panels of the editor (movement, sound and lights, sensors,
// control, operators) and the catalogue they draw on. One panel is open at a time. The editor
// tells it which robot is connected; the panels then offer only the blocks that robot runs
// (every block while none is connected).
#include <array>
#include <optional>

#include "platform/engine/scene/Component.h"

namespace engine {
class PrefabArchive;
class RectTransform;
}  // namespace engine

namespace editor::palette {

class InstructionCategoryPanel;
class InstructionTypeItemStorage;

class BlockPalette : public engine::Component {
public:
    static constexpr size_t PANEL_COUNT = 5;
    // The panels' layouts, in category order.
    static constexpr std::array<const char*, PANEL_COUNT> PANEL_LAYOUTS = {
        "ui/scratch/palette_movement", "ui/scratch/palette_sound_and_lights", "ui/scratch/palette_sensors",
        "ui/scratch/palette_control", "ui/scratch/palette_operators"};

    unsigned UpdateMask() const override { return 0; }

    InstructionTypeItemStorage* storage = nullptr;
    // Where the panels go (stretched over it); this element when none.
    engine::RectTransform* panelRoot = nullptr;

    InstructionCategoryPanel* panel(size_t category) const { return category < PANEL_COUNT ? _panels[category] : nullptr; }
    // Opens one panel and closes the others; none (an index past the last) closes all.
    void OpenPanel(size_t category);
    int openPanel() const;
    // The connected robot's type (shell::RobotType value), or none.
    void ShowBlocksFor(std::optional<int> robotType);

    void Awake() override;
    void Transfer(engine::PrefabArchive& a);

private:
    std::array<InstructionCategoryPanel*, PANEL_COUNT> _panels{};
};

}  // namespace editor::palette
