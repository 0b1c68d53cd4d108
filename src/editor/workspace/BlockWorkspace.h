#pragma once
// BlockWorkspace: what blocks ask of the editor screen that holds them. A block finds it among
// its ancestors on first use. The editor screen implements it; StandInWorkspace is the small
// implementation the editor's own tests and benchmarks run against.
#include "platform/engine/input/EventData.h"
#include "platform/engine/scene/Component.h"

namespace engine {
class Camera;
class RectTransform;
}  // namespace engine

namespace editor::blocks {
class InstructionItemBase;
class IValueKeypad;
}  // namespace editor::blocks

namespace editor::workspace {

class BlockWorkspace : public engine::Component {
public:
    unsigned UpdateMask() const override { return 0; }

    // A block's drag begins: shows the delete area (not for the head block), assembles the program.
    virtual void OnBeginEditInstruction(blocks::InstructionItemBase* item) = 0;
    // A block's drag ended: hides the delete area.
    virtual void OnEndEditInstruction(blocks::InstructionItemBase* item) = 0;
    // The copy menu for a long-pressed block, at the pointer.
    virtual void ShowCopyPasteMenu(const engine::PointerEventData& e, blocks::InstructionItemBase* item) = 0;
    // A template is dragged out of the palette.
    virtual void CloseAllInstrctionCategoryPanels() = 0;
    // The result bubble of a value block tapped on its own (`value` is the instruction's result).
    virtual void ShowSensorResult(engine::RectTransform* blockRect, float value) = 0;

    virtual blocks::IValueKeypad* numpad() = 0;
    // Every placed block not attached to another block is a direct child of this element.
    virtual engine::RectTransform* blockRoot() = 0;
    // The delete area (shown while a block other than the head block is dragged).
    virtual engine::RectTransform* deleteArea() = 0;
    // The UI camera, for screen-to-world conversions (null: screen pixels are world units).
    virtual engine::Camera* uiCamera() = 0;
    // Makes the blocks kept for later in `anchor` (blocks::DeferredBlocks), and those kept
    // further down the sequence they start, so that the sequence ends in a made block.
    virtual void MakeDeferredBlocksIn(engine::RectTransform* anchor) { (void)anchor; }

    // Makes `root` a block root: its resting blocks are drawn from one layer, and its snap areas
    // and layout keep to its own coordinates, so zooming and panning it move none of them.
    static void PrepareBlockRoot(engine::RectTransform* root);
};

}  // namespace editor::workspace
