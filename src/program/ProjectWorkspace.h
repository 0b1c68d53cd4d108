#pragma once
// ProjectWorkspace: the blocks of a saved project without any UI, as the workspace recreates
// them on load: one block (with its parameter model and instruction) per saved item, each
// given its saved data as a placed block is, attached in the slots it was saved in. The tree of
// instructions is then assembled from a block as before a run or a download. The reverse,
// ToProject, saves the blocks again (kind, position, slots, parameter keys).
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "program/BlockParameterModel.h"
#include "program/InstructionTreeAssembler.h"
#include "program/ProjectFormat.h"

namespace program {

class ProjectBlock : public IInstructionBlock {
public:
    ProjectBlock(std::unique_ptr<BlockParameterModel> model, float x, float y)
        : x(x), y(y), _model(std::move(model)) {}
    ~ProjectBlock() override;

    InstructionPtr GetInstruction() const override { return _model->instruction(); }
    const IInstructionBlock* GetLinkedBlock(Instruction::Link slot) const override { return Slot(slot); }
    ProjectBlock* Slot(Instruction::Link slot) const { return slots[static_cast<size_t>(slot)].get(); }

    BlockParameterModel& model() { return *_model; }
    const BlockParameterModel& model() const { return *_model; }

    float x = 0;
    float y = 0;
    std::array<std::unique_ptr<ProjectBlock>, Instruction::LINK_COUNT> slots{};

private:
    std::unique_ptr<BlockParameterModel> _model;
};

class ProjectWorkspace {
public:
    // Builds the blocks; on failure (a block of no known kind) answers none and the reason.
    static std::unique_ptr<ProjectWorkspace> FromProject(const SerializableInstructionItemList& project,
                                                         BlockParameterModel::LocalizeFn localize, std::string* error);
    SerializableInstructionItemList ToProject() const;

    const std::vector<std::unique_ptr<ProjectBlock>>& topBlocks() const { return _top; }
    // The head block: the last top-level main block (as opening a project leaves it), or none.
    ProjectBlock* MainBlock() const;
    // Assembles the tree from the main block; none without a main block.
    InstructionPtr AssembleMainProgram() const;

private:
    std::vector<std::unique_ptr<ProjectBlock>> _top;
};

}  // namespace program
