#include "editor/EditorComponents.h"

#include "editor/blocks/AutoAdjustSizeInstructionsRoot.h"
#include "editor/blocks/BlockShape.h"
#include "editor/blocks/InstructionRunningStateIndicator.h"
#include "editor/blocks/MainProgramInstructionItem.h"
#include "editor/blocks/RunningStateIndicator.h"
#include "editor/drag/AdsorbCollider.h"
#include "editor/drag/DragInstructItem.h"
#include "editor/drag/InstructionItemDrag.h"
#include "editor/drag/InstructionItemEventHandler.h"
#include "editor/kinds/AdditionInstructionItem.h"
#include "editor/kinds/IfInstructionItem.h"
#include "editor/kinds/MoveItem.h"
#include "editor/kinds/ObstaclesDistanceItem.h"
#include "editor/kinds/RepeatTimesInstructionItem.h"
#include "editor/workspace/ScratchProgrammingView.h"
#include "editor/workspace/StandInWorkspace.h"
#include "platform/engine/prefab/ComponentRegistry.h"
#include "ui/LocalizedText.h"

namespace editor {

void RegisterEditorComponents() {
    static const bool done = [] {
        using engine::ComponentRegistry;
        ComponentRegistry::Register<blocks::AutoAdjustSizeInstructionsRoot>("AutoAdjustSizeInstructionsRoot");
        ComponentRegistry::Register<blocks::BlockShape>("BlockShape");
        ComponentRegistry::Register<blocks::InstructionRunningStateIndicator>("InstructionRunningStateIndicator");
        ComponentRegistry::Register<blocks::RunningStateIndicator>("RunningStateIndicator");
        ComponentRegistry::Register<blocks::MainProgramInstructionItem>("MainProgramInstructionItem");
        ComponentRegistry::Register<drag::AdsorbCollider>("AdsorbCollider");
        ComponentRegistry::Register<drag::InstructionItemDrag>("InstructionItemDrag");
        ComponentRegistry::Register<drag::InstructionItemEventHandler>("InstructionItemEventHandler");
        ComponentRegistry::Register<drag::DragInstructItem>("DragInstructItem");
        if (!ComponentRegistry::Find("LocalizedText")) ComponentRegistry::Register<ui::LocalizedText>("LocalizedText");
        // Block kinds: one line per kind.
        ComponentRegistry::Register<kinds::MoveItem>("MoveItem");
        ComponentRegistry::Register<kinds::IfInstructionItem>("IfInstructionItem");
        ComponentRegistry::Register<kinds::RepeatTimesInstructionItem>("RepeatTimesInstructionItem");
        ComponentRegistry::Register<kinds::AdditionInstructionItem>("AdditionInstructionItem");
        ComponentRegistry::Register<kinds::ObstaclesDistanceItem>("ObstaclesDistanceItem");
        ComponentRegistry::Register<workspace::StandInWorkspace>("StandInWorkspace");
        ComponentRegistry::Register<workspace::ScratchProgrammingView>("ScratchProgrammingView");
        return true;
    }();
    (void)done;
}

}  // namespace editor
