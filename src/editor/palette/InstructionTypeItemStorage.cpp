/*
 * Turns saved program items into live blocks and live blocks back into saved items. Awake loads a
 * hidden template for each row of the code-to-layout table, then fills the table of offered kinds.
 * MakeBlocks hands each top-level item to MakeBlock, which walks the chain and slots and has
 * MakeOne copy the template or fall back to a placeholder. Templates must be loaded before blocks
 * are made, since a code without a template becomes a placeholder. SaveBlocks goes the other way
 * and needs no templates.
 */
#include "editor/palette/InstructionTypeItemStorage.h"

#include <string>

#include "editor/blocks/AutoAdjustSizeInstructionsRoot.h"
#include "editor/blocks/InstructionItemBase.h"
#include "editor/drag/InstructionItemDrag.h"
#include "editor/kinds/PlaceholderInstructionItem.h"
#include "platform/engine/prefab/Prefab.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/ui/RectTransform.h"
#include "program/InstructionItemType.h"
#include "shell/DebugUtil.h"

namespace editor::palette {

namespace {

struct KindLayout {
    int32_t code;
    const char* layout;
};

// In catalogue order.
constexpr KindLayout kLayouts[] = {
    {1, "main_program_instruction_item"},
    {1001, "move_item"},
    {1002, "rotate_item"},
    {1003, "rotate_and_delay_item"},
    {1004, "stop_movement_item"},
    {1005, "neck_vertical_item"},
    {1006, "neck_horizontal_item"},
    {1007, "aspiration_start_item"},
    {1008, "aspiration_stop_item"},
    {2001, "q012_speaker_item"},
    {2002, "speaker_animal_item"},
    {2003, "speaker_instrument_item"},
    {2004, "speaker_introduction_item"},
    {2005, "stop_play_item"},
    {2006, "set_eye_led_item"},
    {2007, "set_neck_led_item"},
    {2008, "set_bottom_led_item"},
    {2009, "set_wheel_led_item"},
    {3001, "q012_obstacles_item"},
    {3002, "obstacles_item"},
    {3003, "q012_obstacles_distance_item"},
    {3004, "obstacles_distance_item"},
    {3005, "collider_item"},
    {3006, "grey_item"},
    {3007, "compass_check_item"},
    {3008, "compass_angle_item"},
    {3009, "gyro_item"},
    {3010, "dangling_item"},
    {3011, "q12_dangling_item"},
    {3012, "microphone_item"},
    {3013, "clock_reset_item"},
    {3014, "system_time_item"},
    {3015, "q0_feel_touch_item"},
    {3016, "feel_touch_item"},
    {3017, "take_photo_item"},
    {3018, "show_item"},
    {4001, "if_instruction_item"},
    {4002, "if_else_instruction_item"},
    {4003, "wait_time_instruction_item"},
    {4004, "wait_until_instruction_item"},
    {4005, "repeat_instruction_item"},
    {4006, "repeat_times_instruction_item"},
    {4007, "repeat_until_instruction_item"},
    {5001, "addition_instruction_item"},
    {5002, "subtraction_instruction_item"},
    {5003, "multiplication_instruction_item"},
    {5004, "division_instruction_item"},
    {5005, "compare_less_than_instruction_item"},
    {5006, "compare_equal_instruction_item"},
    {5007, "compare_greater_than_instruction_item"},
};
// A kind added to the catalogue without a row here stops the build. Only the counts are compared,
// so the codes and their order have to be matched by hand.
static_assert(std::size(kLayouts) == InstructionTypeItemStorage::ORIGINAL_COUNT);

// Gives nullptr in two cases: the layout does not load, which is logged, or its root object
// carries no block component.
blocks::InstructionItemBase* Load(const std::string& layout, engine::GameObject* parent) {
    std::string err;
    auto prefab = engine::Prefab::Load(InstructionTypeItemStorage::BLOCK_LAYOUT_FOLDER + layout, &err);
    if (!prefab) {
        shell::DebugUtil::MyLogError("block layout {0} not loaded: {1}", layout, err);
        return nullptr;
    }
    engine::GameObject* go = prefab->Instantiate(parent);
    auto* block = go->GetComponent<blocks::InstructionItemBase>();
    // The instance already hangs under `parent`, so it is removed rather than left there as an
    // object that is no block.
    if (!block) engine::GameObject::Destroy(go);
    return block;
}

}  // namespace

// A linear scan of the table: 4001 gives "if_instruction_item", while 4008 matches no row and
// gives nullptr.
const char* InstructionTypeItemStorage::LayoutOf(int32_t code) {
    for (const auto& k : kLayouts)
        if (k.code == code) return k.layout;
    return nullptr;
}

// Type 2, for example, fits Any, Q012 and Q12 but neither Q0 nor Q3456; a type outside 0 to 6 fits
// Any alone.
bool InstructionTypeItemStorage::VariantFits(program::BlockVariant variant, int robotType) {
    using program::BlockVariant;
    switch (variant) {
        case BlockVariant::Any: return true;
        case BlockVariant::Q0: return robotType == 0;
        case BlockVariant::Q012: return robotType >= 0 && robotType <= 2;
        case BlockVariant::Q12: return robotType == 1 || robotType == 2;
        case BlockVariant::Q3456: return robotType >= 3 && robotType <= 6;
    }
    // Reached only by a value that is none of the cases above. Without a default case, compilers
    // can warn when a new variant is not handled.
    return false;
}

// Until OfferFor has run, the on/off table is empty and IsOffered answers false for every code.
void InstructionTypeItemStorage::Awake() {
    LoadOriginals();
    OfferFor(std::nullopt);
}

void InstructionTypeItemStorage::LoadOriginals() {
    // The holder doubles as the "already loaded" mark, so a second call makes no second set of
    // templates.
    if (_holder) return;
    // Templates wait in a switched-off element: they never start, draw or take input.
    _holder = engine::RectTransform::Create("Originals", gameObject())->gameObject();
    // Switched off before the loop, so that each template is created under an inactive parent and
    // not switched off after the fact.
    _holder->SetActive(false);
    for (size_t i = 0; i < ORIGINAL_COUNT; ++i) {
        // A layout that fails leaves an empty reference under its code. The other kinds still
        // load, and blocks of that code come out as placeholders.
        blocks::InstructionItemBase* block = Load(kLayouts[i].layout, _holder);
        _originals[i] = engine::WeakRef<blocks::InstructionItemBase>(block);
        _originalMap[kLayouts[i].code] = _originals[i];
    }
}

// Looks the code up with find, so an unknown code adds no entry to the map. The result is also
// nullptr for a known code whose template did not load.
blocks::InstructionItemBase* InstructionTypeItemStorage::GetOriginal(int32_t code) {
    const char* name = program::InstructionItemTypeName(static_cast<program::InstructionItemType>(code));
    shell::DebugUtil::MyLog("GetOriginal:{0}", std::string(name));
    auto it = _originalMap.find(code);
    return it == _originalMap.end() ? nullptr : it->second.get();
}

blocks::InstructionItemBase* InstructionTypeItemStorage::MakeOne(const program::SerializableInstructionItem& item, engine::GameObject* parent) {
    blocks::InstructionItemBase* block = nullptr;
    if (blocks::InstructionItemBase* original = GetOriginal(item.instructionItemType)) {
        // A copy of the template; the template never changes, so one snapshot of it serves.
        auto& snapshot = _copies[item.instructionItemType];
        // Taken at the first block of a code and shared by the later ones. If no snapshot comes
        // back, the entry stays empty, this block is copied straight from the template, and the
        // next call tries again.
        if (!snapshot) snapshot = engine::Prefab::FromLive(original->gameObject());
        engine::GameObject* go = snapshot ? snapshot->Instantiate(parent) : engine::Prefab::Copy(original->gameObject(), parent);
        go->SetName(original->gameObject()->name());
        block = go->GetComponent<blocks::InstructionItemBase>();
    }
    // An item that got no block from a template still has to survive loading and saving, so a
    // placeholder takes it over.
    if (!block) {
        auto* placeholder = dynamic_cast<kinds::PlaceholderInstructionItem*>(Load(PLACEHOLDER_LAYOUT, parent));
        if (!placeholder) return nullptr;
        placeholder->Keep(item);  // with everything attached to it
        block = placeholder;
    }
    // Set on copies and placeholders alike, because both are placed blocks and not palette
    // templates.
    if (auto* drag = block->GetComponent<drag::InstructionItemDrag>()) drag->instructionItemType = blocks::InstructionItemInitType::Instance;
    if (auto* rect = block->rectTransform()) {
        // Both anchors share one point of the parent, set before the position because the saved x
        // and y are measured from it.
        rect->SetAnchors({0, 1}, {0, 1});
        rect->SetAnchoredPosition({item.x, item.y});
    }
    return block;
}

// For a chain A, B, C where A holds D in another slot: A is made under `parent`, D by a nested
// call in A's slot, then B in A's subsequent anchor and C in B's. The return value is A, the head
// of the chain, or nullptr if A could not be made.
blocks::InstructionItemBase* InstructionTypeItemStorage::MakeBlock(const program::SerializableInstructionItem& item, engine::GameObject* parent) {
    blocks::InstructionItemBase* first = nullptr;
    // Along the chain of subsequent blocks without nesting calls (chains may be long); the other
    // slots hold few levels.
    for (const program::SerializableInstructionItem* at = &item; at;) {
        blocks::InstructionItemBase* block = MakeOne(*at, parent);
        if (!block) break;
        if (!first) first = block;
        // The placeholder already keeps the whole item with its attached blocks; going on would
        // create those blocks a second time.
        if (dynamic_cast<kinds::PlaceholderInstructionItem*>(block)) break;
        block->SetSerializableInstructionItemData(at->serializableInstructionItemData);
        engine::GameObject* next = parent;
        for (int i = 0; i < blocks::InstructionItemBase::SLOT_COUNT; ++i) {
            const auto slot = static_cast<program::Instruction::Link>(i);
            engine::RectTransform* anchor = block->Anchor(slot);
            // A slot the layout lacks still keeps its block: it goes beside this one.
            engine::GameObject* where = anchor ? anchor->gameObject() : parent;
            // Only the place is noted here. The block itself is made by the next round of the
            // outer loop, which keeps the call depth independent of the chain's length.
            if (slot == program::Instruction::Link::Subsequent)
                next = where;
            else if (const auto& child = at->Slot(slot))
                MakeBlock(*child, where);
        }
        // An empty subsequent slot gives null, which ends the loop.
        at = at->Slot(program::Instruction::Link::Subsequent).get();
        parent = next;
    }
    return first;
}

// Adds to whatever `root` already holds and clears nothing; null entries in the list are skipped.
void InstructionTypeItemStorage::MakeBlocks(const program::SerializableInstructionItemList& project, engine::RectTransform* root) {
    blocks::AutoAdjustSizeInstructionsRoot::Batch batch;  // every anchor measures once
    for (const auto& item : project.serializableInstructionItemList)
        if (item) MakeBlock(*item, root->gameObject());
}

// Looks at direct children only, so a block attached to another gets no top-level entry of its
// own. Children that are not blocks, and blocks already marked destroyed, are left out.
program::SerializableInstructionItemList InstructionTypeItemStorage::SaveBlocks(engine::RectTransform* root) {
    program::SerializableInstructionItemList project;
    for (const auto& child : root->gameObject()->children())
        if (auto* block = child->GetComponent<blocks::InstructionItemBase>(); block && !block->IsDestroyed())
            project.Add(block->GetSerializableInstructionItem());
    return project;
}

// A code missing from the table counts as not offered; find is used because operator[] would
// insert an entry and cannot be called on a const map.
bool InstructionTypeItemStorage::IsOffered(int32_t code) const {
    auto it = _offered.find(code);
    return it != _offered.end() && it->second;
}

// Overwrites the entry of every catalogue kind, so nothing lingers from the robot before. For type
// 1, a Q12 kind turns on and a Q0 kind turns off. With nullopt the test stops at its first half
// and the empty optional is never read.
void InstructionTypeItemStorage::OfferFor(std::optional<int> robotType) {
    for (const program::BlockKind& kind : program::BlockKindCatalogue::Kinds())
        _offered[static_cast<int32_t>(kind.type)] = !robotType || VariantFits(kind.variant, *robotType);
}

}  // namespace editor::palette
