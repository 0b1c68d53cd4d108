/*
 * Turns the blocks on a root into project text and back, so that tests can compare workspaces as
 * strings. Capturing serializes the live top-level blocks and evens out their zeros; restoring
 * marks the present blocks for destruction and builds new ones recursively, each child into its
 * parent's slot. Block pointers therefore do not survive a restore.
 */
#include "editor/workspace/ProjectTextHost.h"

#include <map>

#include "editor/blocks/InstructionItemBase.h"
#include "editor/drag/InstructionItemDrag.h"
#include "platform/engine/prefab/Prefab.h"
#include "platform/engine/ui/RectTransform.h"
#include "program/ProjectFormat.h"

namespace bbtest {

using editor::blocks::InstructionItemBase;

namespace {
const std::map<int32_t, std::string>& Layouts() {
    static const std::map<int32_t, std::string> m = {
        {1, "main_program_instruction_item"}, {1001, "move_item"},       {3002, "obstacles_item"},
        {3004, "obstacles_distance_item"},    {4001, "if_instruction_item"}, {4006, "repeat_times_instruction_item"},
        {5001, "addition_instruction_item"}};
    return m;
}

// Returns null for a type outside the table or a layout that does not load; the block is then left
// out together with everything in its slots.
InstructionItemBase* Build(const program::SerializableInstructionItem& item, engine::GameObject* parent) {
    auto it = Layouts().find(item.instructionItemType);
    if (it == Layouts().end()) return nullptr;
    auto prefab = engine::Prefab::Load("ui/scratch/blocks/" + it->second);
    if (!prefab) return nullptr;
    engine::GameObject* go = prefab->Instantiate(parent);
    if (auto* drag = go->GetComponent<editor::drag::InstructionItemDrag>())
        drag->instructionItemType = editor::blocks::InstructionItemInitType::Instance;
    auto* block = go->GetComponent<InstructionItemBase>();
    auto* rect = go->GetComponent<engine::RectTransform>();
    rect->SetAnchors({0, 1}, {0, 1});
    rect->SetAnchoredPosition({item.x, item.y});
    block->SetSerializableInstructionItemData(item.serializableInstructionItemData);
    // The slot's index is used as the link value, so the order of the slots has to match that
    // enum.
    for (size_t i = 0; i < item.slots.size(); ++i)
        if (item.slots[i])
            if (InstructionItemBase* child = Build(*item.slots[i], go))
                block->SetSlotItem(static_cast<program::Instruction::Link>(i), child);
    return block;
}
// A block resting at -0 writes "-0", which reads back as 0: positions are kept as +0.
void PlainZeros(program::SerializableInstructionItem& item) {
    // Adding +0 turns -0 into +0 and leaves other values as they are.
    item.x += 0.0f;
    item.y += 0.0f;
    for (auto& slot : item.slots)
        if (slot) PlainZeros(*slot);
}
}  // namespace

std::string ProjectTextHost::CaptureProjectText() {
    program::SerializableInstructionItemList list;
    // Destroyed blocks can still be children for a while, so those pending are skipped; otherwise
    // a capture right after a restore would hold old and new blocks.
    for (const auto& ch : _root->gameObject()->children())
        if (auto* b = ch->GetComponent<InstructionItemBase>(); b && !ch->IsDestroyPending()) {
            auto item = b->GetSerializableInstructionItem();
            PlainZeros(*item);
            list.Add(item);
        }
    return program::ProjectJson::Write(list);
}

void ProjectTextHost::RestoreProjectText(const std::string& text) {
    ++restores;
    auto read = program::ProjectJson::Read(text);
    for (const auto& ch : _root->gameObject()->children())
        if (ch->GetComponent<InstructionItemBase>() && !ch->IsDestroyPending()) engine::GameObject::Destroy(ch.get());
    // The old blocks are already marked by now, so a text that cannot be read leaves the root
    // without blocks.
    if (!read.project) return;
    for (const auto& item : read.project->serializableInstructionItemList) Build(*item, _root->gameObject());
}

}  // namespace bbtest
