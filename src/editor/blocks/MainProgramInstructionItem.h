#pragma once
// MainProgramInstructionItem: the head block of every program. It can be dragged but never goes
// into the rubbish bin, and a long press offers no copy menu.
#include "editor/blocks/InstructionItemBase.h"
#include "program/ControlInstructions.h"

namespace editor::blocks {

class MainProgramInstructionItem : public InstructionItemBase {
public:
    MainProgramInstructionItem();

    std::shared_ptr<program::MainProgramInstruction> mainProgramInstruction;

    program::InstructionPtr Instruction() const override { return mainProgramInstruction; }
    void InitComponentsAsInstance() override {}
    void OnDragIntoRubbishBin() override {}
    void OnLongPressHandler(engine::PointerEventData&) override {}
    void Transfer(engine::PrefabArchive& a) { InstructionItemBase::Transfer(a); }
};

}  // namespace editor::blocks
