/*
 * Ties the editor's component classes to the text names they are looked up by. One function holds
 * the whole table, grouped as block parts, dragging, shared text, block kinds, palette and
 * workspace. It hands nothing back: the entries go into the engine's registry, which later lookups
 * ask directly. It therefore has to run before the first layout that uses one of these names is
 * loaded.
 */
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
#include "editor/kinds/ObstaclesItem.h"
#include "editor/kinds/RepeatTimesInstructionItem.h"
#include "editor/kinds/AspirationStartItem.h"
#include "editor/kinds/AspirationStopItem.h"
#include "editor/kinds/ClockResetItem.h"
#include "editor/kinds/ColliderItem.h"
#include "editor/kinds/CompareEqualInstructionItem.h"
#include "editor/kinds/CompareGreaterThanInstructionItem.h"
#include "editor/kinds/CompareLessThanInstructionItem.h"
#include "editor/kinds/CompassAngleItem.h"
#include "editor/kinds/CompassCheckItem.h"
#include "editor/kinds/DanglingItem.h"
#include "editor/kinds/DivisionInstructionItem.h"
#include "editor/kinds/FeelTouchItem.h"
#include "editor/kinds/GreyItem.h"
#include "editor/kinds/GyroItem.h"
#include "editor/kinds/IfElseInstructionItem.h"
#include "editor/kinds/MicrophoneItem.h"
#include "editor/kinds/MultiplicationInstructionItem.h"
#include "editor/kinds/NeckHorizontalItem.h"
#include "editor/kinds/NeckVerticalItem.h"
#include "editor/kinds/PlaceholderInstructionItem.h"
#include "editor/kinds/Q012ObstaclesDistanceItem.h"
#include "editor/kinds/Q012ObstaclesItem.h"
#include "editor/kinds/Q012SpeakerItem.h"
#include "editor/kinds/Q0FeelTouchItem.h"
#include "editor/kinds/Q12DanglingItem.h"
#include "editor/kinds/RepeatInstructionItem.h"
#include "editor/kinds/RepeatUntilInstructionItem.h"
#include "editor/kinds/RotateAndDelayItem.h"
#include "editor/kinds/RotateItem.h"
#include "editor/kinds/SetBottomLedItem.h"
#include "editor/kinds/SetEyeLedItem.h"
#include "editor/kinds/SetNeckLedItem.h"
#include "editor/kinds/SetWheelLedItem.h"
#include "editor/kinds/ShowItem.h"
#include "editor/kinds/SpeakerAnimalItem.h"
#include "editor/kinds/SpeakerInstrumentItem.h"
#include "editor/kinds/SpeakerIntroductionItem.h"
#include "editor/kinds/StopMovementItem.h"
#include "editor/kinds/StopPlayItem.h"
#include "editor/kinds/SubtractionInstructionItem.h"
#include "editor/kinds/SystemTimeItem.h"
#include "editor/kinds/TakePhotoItem.h"
#include "editor/kinds/WaitTimeInstructionItem.h"
#include "editor/kinds/WaitUntilInstructionItem.h"
#include "editor/palette/BlockPalette.h"
#include "editor/palette/InstructionCategoryPanel.h"
#include "editor/palette/InstructionTypeItemStorage.h"
#include "editor/workspace/ScratchProgrammingView.h"
#include "editor/workspace/StandInWorkspace.h"
#include "platform/engine/prefab/ComponentRegistry.h"
#include "ui/LocalizedText.h"

namespace editor {

// Naming each class here also gives the linker a reference to its code. A component known only as
// text in a layout gives none, so one kept in a static library could be dropped. A new component
// needs its header included above and a line in its group.
void RegisterEditorComponents() {
    // The list is the initialiser of a function-local static, so the language runs it at the first
    // call and skips it later; if two threads arrive together, one runs it and the other waits. An
    // exception leaves the static unset, and the next call starts again from the top of the list.
    // Nothing in the list may call this function, because re-entering a static during its
    // initialisation is undefined.
    static const bool done = [] {
        using engine::ComponentRegistry;
        // The compiler checks the class but not the text: a misspelt string still builds and shows
        // only when a lookup by the right name fails. Throughout the list the text is the class
        // name without its namespace, so renaming a class means changing both halves of its line.
        ComponentRegistry::Register<blocks::AutoAdjustSizeInstructionsRoot>("AutoAdjustSizeInstructionsRoot");
        ComponentRegistry::Register<blocks::BlockShape>("BlockShape");
        // This name and the next differ only by their prefix but stand for two classes, and
        // neither entry covers the other.
        ComponentRegistry::Register<blocks::InstructionRunningStateIndicator>("InstructionRunningStateIndicator");
        ComponentRegistry::Register<blocks::RunningStateIndicator>("RunningStateIndicator");
        ComponentRegistry::Register<blocks::MainProgramInstructionItem>("MainProgramInstructionItem");
        ComponentRegistry::Register<drag::AdsorbCollider>("AdsorbCollider");
        ComponentRegistry::Register<drag::InstructionItemDrag>("InstructionItemDrag");
        ComponentRegistry::Register<drag::InstructionItemEventHandler>("InstructionItemEventHandler");
        ComponentRegistry::Register<drag::DragInstructItem>("DragInstructItem");
        // The one conditional entry. The class belongs to the ui module, so other code may have
        // registered it under this name already; an entry that Find reports is left as it is. The
        // check covers only what was registered before this point, not a registration made
        // afterwards.
        if (!ComponentRegistry::Find("LocalizedText")) ComponentRegistry::Register<ui::LocalizedText>("LocalizedText");
        // Block kinds: one line per kind.
        ComponentRegistry::Register<kinds::MoveItem>("MoveItem");
        // A kind whose header is included above but which has no line here still compiles; its
        // name is then simply absent from this table.
        ComponentRegistry::Register<kinds::IfInstructionItem>("IfInstructionItem");
        ComponentRegistry::Register<kinds::RepeatTimesInstructionItem>("RepeatTimesInstructionItem");
        ComponentRegistry::Register<kinds::AdditionInstructionItem>("AdditionInstructionItem");
        ComponentRegistry::Register<kinds::ObstaclesDistanceItem>("ObstaclesDistanceItem");
        ComponentRegistry::Register<kinds::AspirationStartItem>("AspirationStartItem");
        ComponentRegistry::Register<kinds::AspirationStopItem>("AspirationStopItem");
        ComponentRegistry::Register<kinds::ClockResetItem>("ClockResetItem");
        ComponentRegistry::Register<kinds::ColliderItem>("ColliderItem");
        ComponentRegistry::Register<kinds::CompareEqualInstructionItem>("CompareEqualInstructionItem");
        ComponentRegistry::Register<kinds::CompareGreaterThanInstructionItem>("CompareGreaterThanInstructionItem");
        ComponentRegistry::Register<kinds::CompareLessThanInstructionItem>("CompareLessThanInstructionItem");
        ComponentRegistry::Register<kinds::CompassAngleItem>("CompassAngleItem");
        ComponentRegistry::Register<kinds::CompassCheckItem>("CompassCheckItem");
        ComponentRegistry::Register<kinds::DanglingItem>("DanglingItem");
        ComponentRegistry::Register<kinds::DivisionInstructionItem>("DivisionInstructionItem");
        ComponentRegistry::Register<kinds::FeelTouchItem>("FeelTouchItem");
        ComponentRegistry::Register<kinds::GreyItem>("GreyItem");
        ComponentRegistry::Register<kinds::GyroItem>("GyroItem");
        ComponentRegistry::Register<kinds::IfElseInstructionItem>("IfElseInstructionItem");
        ComponentRegistry::Register<kinds::MicrophoneItem>("MicrophoneItem");
        ComponentRegistry::Register<kinds::MultiplicationInstructionItem>("MultiplicationInstructionItem");
        ComponentRegistry::Register<kinds::NeckHorizontalItem>("NeckHorizontalItem");
        ComponentRegistry::Register<kinds::NeckVerticalItem>("NeckVerticalItem");
        ComponentRegistry::Register<kinds::ObstaclesItem>("ObstaclesItem");
        ComponentRegistry::Register<kinds::PlaceholderInstructionItem>("PlaceholderInstructionItem");
        // The names with a Q prefix are entries of their own and not aliases: "Q012ObstaclesItem"
        // and "ObstaclesItem" lead to different classes. Swapping the two types would compile
        // without a warning.
        ComponentRegistry::Register<kinds::Q012ObstaclesDistanceItem>("Q012ObstaclesDistanceItem");
        ComponentRegistry::Register<kinds::Q012ObstaclesItem>("Q012ObstaclesItem");
        ComponentRegistry::Register<kinds::Q012SpeakerItem>("Q012SpeakerItem");
        ComponentRegistry::Register<kinds::Q0FeelTouchItem>("Q0FeelTouchItem");
        ComponentRegistry::Register<kinds::Q12DanglingItem>("Q12DanglingItem");
        ComponentRegistry::Register<kinds::RepeatInstructionItem>("RepeatInstructionItem");
        ComponentRegistry::Register<kinds::RepeatUntilInstructionItem>("RepeatUntilInstructionItem");
        ComponentRegistry::Register<kinds::RotateAndDelayItem>("RotateAndDelayItem");
        ComponentRegistry::Register<kinds::RotateItem>("RotateItem");
        ComponentRegistry::Register<kinds::SetBottomLedItem>("SetBottomLedItem");
        ComponentRegistry::Register<kinds::SetEyeLedItem>("SetEyeLedItem");
        ComponentRegistry::Register<kinds::SetNeckLedItem>("SetNeckLedItem");
        ComponentRegistry::Register<kinds::SetWheelLedItem>("SetWheelLedItem");
        ComponentRegistry::Register<kinds::ShowItem>("ShowItem");
        ComponentRegistry::Register<kinds::SpeakerAnimalItem>("SpeakerAnimalItem");
        ComponentRegistry::Register<kinds::SpeakerInstrumentItem>("SpeakerInstrumentItem");
        ComponentRegistry::Register<kinds::SpeakerIntroductionItem>("SpeakerIntroductionItem");
        ComponentRegistry::Register<kinds::StopMovementItem>("StopMovementItem");
        ComponentRegistry::Register<kinds::StopPlayItem>("StopPlayItem");
        ComponentRegistry::Register<kinds::SubtractionInstructionItem>("SubtractionInstructionItem");
        ComponentRegistry::Register<kinds::SystemTimeItem>("SystemTimeItem");
        ComponentRegistry::Register<kinds::TakePhotoItem>("TakePhotoItem");
        ComponentRegistry::Register<kinds::WaitTimeInstructionItem>("WaitTimeInstructionItem");
        ComponentRegistry::Register<kinds::WaitUntilInstructionItem>("WaitUntilInstructionItem");
        // The palette and workspace classes drop their namespace as well, so a class name can be
        // used only once across all the editor's namespaces; two classes of one name would claim
        // the same key.
        ComponentRegistry::Register<palette::BlockPalette>("BlockPalette");
        ComponentRegistry::Register<palette::InstructionCategoryPanel>("InstructionCategoryPanel");
        ComponentRegistry::Register<palette::InstructionTypeItemStorage>("InstructionTypeItemStorage");
        ComponentRegistry::Register<workspace::StandInWorkspace>("StandInWorkspace");
        ComponentRegistry::Register<workspace::ScratchProgrammingView>("ScratchProgrammingView");
        // The value carries no information: it gives the static something to hold, and reaching it
        // means the whole list has run.
        return true;
    }();
    (void)done;
}

}  // namespace editor
