#pragma once
// StandInWorkspace: a small editor screen that blocks can live in before the real one exists
// (tests, benchmarks, tools). It holds the block root, the delete area and the head block, shows
// the delete area while a block other than the head block is dragged, assembles the program when
// a drag begins, and records what blocks asked for (copy menu, palette closing, result bubbles).
#include <vector>

#include "editor/workspace/BlockWorkspace.h"
#include "platform/engine/scene/WeakRef.h"

namespace engine {
class PrefabArchive;
}

namespace editor::workspace {

class StandInWorkspace : public BlockWorkspace {
public:
    engine::RectTransform* blockRootRect = nullptr;
    engine::RectTransform* deleteAreaRect = nullptr;
    engine::GameObject* palettePanel = nullptr;  // hidden when a template is dragged out
    engine::WeakRef<blocks::InstructionItemBase> mainProgramInstructionItem;
    engine::Camera* camera = nullptr;
    blocks::IValueKeypad* keypad = nullptr;

    // What blocks asked for.
    engine::WeakRef<blocks::InstructionItemBase> copyMenuBlock;
    int copyMenuCount = 0;
    int closePanelsCount = 0;
    std::vector<float> sensorResults;

    void OnBeginEditInstruction(blocks::InstructionItemBase* item) override;
    void OnEndEditInstruction(blocks::InstructionItemBase* item) override;
    void ShowCopyPasteMenu(const engine::PointerEventData& e, blocks::InstructionItemBase* item) override;
    void CloseAllInstrctionCategoryPanels() override;
    void ShowSensorResult(engine::RectTransform* blockRect, float value) override;
    blocks::IValueKeypad* numpad() override { return keypad; }
    engine::RectTransform* blockRoot() override { return blockRootRect; }
    engine::RectTransform* deleteArea() override { return deleteAreaRect; }
    engine::Camera* uiCamera() override { return camera; }

    void Awake() override;
    void Start() override;
    void Transfer(engine::PrefabArchive& a);
};

}  // namespace editor::workspace
