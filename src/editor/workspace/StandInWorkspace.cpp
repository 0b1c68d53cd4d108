/*
 * Answers the calls that blocks make on their workspace with visibility switches and plain records
 * that the owner can read back. The delete area starts hidden, shows while a drag runs and hides
 * again when it ends. Each object it switches may be null and is then skipped.
 */
#include "editor/workspace/StandInWorkspace.h"

#include "editor/blocks/InstructionItemBase.h"
#include "editor/blocks/MainProgramInstructionItem.h"
#include "platform/engine/prefab/PrefabArchive.h"
#include "platform/engine/ui/RectTransform.h"

namespace editor::workspace {

void StandInWorkspace::Awake() {
    if (deleteAreaRect) deleteAreaRect->gameObject()->SetActive(false);
}

// Here rather than in Awake: a workspace built in code gets its fields after Awake.
void StandInWorkspace::Start() {
    PrepareBlockRoot(blockRootRect);
}

void StandInWorkspace::Transfer(engine::PrefabArchive& a) {
    a.Field("blockRoot", blockRootRect);
    a.Field("deleteArea", deleteAreaRect);
    a.Field("palettePanel", palettePanel);
}

void StandInWorkspace::OnBeginEditInstruction(blocks::InstructionItemBase* item) {
    // A null item fails the cast as well, so it shows the area just as an ordinary block does.
    if (!dynamic_cast<blocks::MainProgramInstructionItem*>(item) && deleteAreaRect)
        deleteAreaRect->gameObject()->SetActive(true);
    if (auto* head = mainProgramInstructionItem.get()) head->AssembleInstructionRecursively();
}

void StandInWorkspace::OnEndEditInstruction(blocks::InstructionItemBase*) {
    // Hidden whatever was dragged; after a drag of the head block this changes nothing.
    if (deleteAreaRect) deleteAreaRect->gameObject()->SetActive(false);
}

void StandInWorkspace::ShowCopyPasteMenu(const engine::PointerEventData&, blocks::InstructionItemBase* item) {
    copyMenuBlock = item;
    ++copyMenuCount;
}

void StandInWorkspace::CloseAllInstrctionCategoryPanels() {
    ++closePanelsCount;
    if (palettePanel) palettePanel->SetActive(false);
}

void StandInWorkspace::ShowSensorResult(engine::RectTransform*, float value) { sensorResults.push_back(value); }

}  // namespace editor::workspace
