/*
 * Turns saved project items into a tree of owned blocks, turns that tree back into items, and
 * assembles the main program from it. FromProject hands each top-level item to BuildChain, which
 * makes a block through MakeBlock and hangs it in the slot of its parent; SaveChain walks the same
 * shape in the other direction. Both follow the Subsequent link in a loop and recurse into the
 * other slots, so call depth grows with nesting and not with the length of a chain. An unknown
 * block kind travels up as a BuildError, which FromProject catches.
 */
#include "program/ProjectWorkspace.h"

namespace program {

ProjectBlock::~ProjectBlock() {
    // Long chains go without one nested destructor call per block.
    std::vector<std::unique_ptr<ProjectBlock>> release;
    for (auto& s : slots)
        if (s) release.push_back(std::move(s));
    while (!release.empty()) {
        std::unique_ptr<ProjectBlock> b = std::move(release.back());
        release.pop_back();
        // Emptying the slots here leaves the destructor of b nothing to release when the pass
        // ends. For A followed by B followed by C, destroying A queues B, and the pass for B
        // queues C before B dies alone.
        for (auto& s : b->slots)
            if (s) release.push_back(std::move(s));
    }
}

namespace {
struct BuildError {
    std::string what;
};

std::unique_ptr<ProjectBlock> MakeBlock(const SerializableInstructionItem& item, const BlockParameterModel::LocalizeFn& localize) {
    auto model = BlockParameterModel::Create(item.instructionItemType, localize);
    // Thrown from any depth of BuildChain; the unique_ptrs unwound on the way free the blocks
    // built so far.
    if (!model) throw BuildError{"a block has the unknown kind " + std::to_string(item.instructionItemType)};
    model->ApplyData(item.serializableInstructionItemData);
    return std::make_unique<ProjectBlock>(std::move(model), item.x, item.y);
}

// The block and, along successors in a loop, its chain; slots recurse.
std::unique_ptr<ProjectBlock> BuildChain(const SerializableInstructionItem& first, const BlockParameterModel::LocalizeFn& localize) {
    std::unique_ptr<ProjectBlock> head;
    ProjectBlock* prev = nullptr;
    for (const SerializableInstructionItem* item = &first; item;) {
        auto block = MakeBlock(*item, localize);
        // The bound leaves out the last index, so this counts on Subsequent being the last link.
        // The loop below follows that one instead of recursing.
        for (int i = 0; i < Instruction::LINK_COUNT - 1; ++i)
            if (const auto& child = item->slots[static_cast<size_t>(i)]) block->slots[static_cast<size_t>(i)] = BuildChain(*child, localize);
        // Taken before the move, which leaves block null; the block itself stays at the same
        // address under its new owner.
        ProjectBlock* raw = block.get();
        if (prev)
            prev->slots[static_cast<size_t>(Instruction::Link::Subsequent)] = std::move(block);
        else
            head = std::move(block);
        prev = raw;
        item = item->Slot(Instruction::Link::Subsequent).get();
    }
    return head;
}

SerializableInstructionItemPtr SaveChain(const ProjectBlock& first) {
    SerializableInstructionItemPtr head;
    SerializableInstructionItem* prev = nullptr;
    for (const ProjectBlock* b = &first; b; b = b->Slot(Instruction::Link::Subsequent)) {
        auto item = std::make_shared<SerializableInstructionItem>();
        item->instructionItemType = static_cast<int32_t>(b->model().ItemType());
        item->x = b->x;
        item->y = b->y;
        b->model().WriteData(item->serializableInstructionItemData);
        // Same bound as in BuildChain: a slot skipped here must be the one the outer loop follows,
        // or its blocks would be missing from the save.
        for (int i = 0; i < Instruction::LINK_COUNT - 1; ++i)
            if (const ProjectBlock* child = b->slots[static_cast<size_t>(i)].get()) item->slots[static_cast<size_t>(i)] = SaveChain(*child);
        SerializableInstructionItem* raw = item.get();
        if (prev)
            prev->Slot(Instruction::Link::Subsequent) = std::move(item);
        else
            head = std::move(item);
        prev = raw;
    }
    return head;
}
}  // namespace

std::unique_ptr<ProjectWorkspace> ProjectWorkspace::FromProject(const SerializableInstructionItemList& project,
                                                               BlockParameterModel::LocalizeFn localize, std::string* error) {
    auto ws = std::make_unique<ProjectWorkspace>();
    try {
        // Null entries are skipped, but one block of an unknown kind gives up the whole project,
        // including chains already built. The error text is written only on failure and only when
        // the caller passed a place for it.
        for (const auto& item : project.serializableInstructionItemList)
            if (item) ws->_top.push_back(BuildChain(*item, localize));
    } catch (const BuildError& e) {
        if (error) *error = e.what;
        return nullptr;
    }
    return ws;
}

SerializableInstructionItemList ProjectWorkspace::ToProject() const {
    SerializableInstructionItemList list;
    // SaveChain takes a reference, so _top must hold no null; BuildChain keeps that true by making
    // at least one block per item.
    for (const auto& b : _top) list.Add(SaveChain(*b));
    return list;
}

ProjectBlock* ProjectWorkspace::MainBlock() const {
    // Opening a project makes each top-level main block the head as it is made: the last one wins.
    for (auto it = _top.rbegin(); it != _top.rend(); ++it)
        if ((*it)->model().ItemType() == InstructionItemType::MainInstructionItem) return it->get();
    return nullptr;
}

InstructionPtr ProjectWorkspace::AssembleMainProgram() const {
    ProjectBlock* main = MainBlock();
    return main ? InstructionTreeAssembler::Assemble(*main) : nullptr;
}

}  // namespace program
