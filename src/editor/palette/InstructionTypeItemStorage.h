#pragma once
// InstructionTypeItemStorage: the catalogue of block templates, one per kind code. It loads the
// 50 block layouts once (hidden, as templates) and makes blocks from them: a block of a code is
// a copy of the code's template, marked as placed before it starts. A code it does not know (a
// project from a newer app) gives a placeholder block that keeps the saved item whole.
//
// Next to the templates it keeps a per-code on/off table saying which kinds the palette offers:
// all of them while no robot is connected, else those whose robot family (the catalogue's
// variant) fits the connected robot.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>

#include "platform/engine/scene/Component.h"
#include "platform/engine/scene/WeakRef.h"
#include "program/BlockKind.h"
#include "program/BlockKindCatalogue.h"
#include "program/ProjectFormat.h"

namespace engine {
class GameObject;
class Prefab;
class PrefabArchive;
class RectTransform;
}  // namespace engine

namespace editor::blocks {
class InstructionItemBase;
}

namespace editor::palette {

class InstructionTypeItemStorage : public engine::Component {
public:
    static constexpr size_t ORIGINAL_COUNT = program::BlockKindCatalogue::KIND_COUNT;
    static constexpr const char* BLOCK_LAYOUT_FOLDER = "ui/scratch/blocks/";
    static constexpr const char* PLACEHOLDER_LAYOUT = "placeholder_instruction_item";

    unsigned UpdateMask() const override { return 0; }

    // The layout name of a kind ("move_item"), or nullptr for a code that names no kind.
    static const char* LayoutOf(int32_t instructionItemType);
    // Whether blocks of `variant` run on the robot type (shell::RobotType value).
    static bool VariantFits(program::BlockVariant variant, int robotType);

    // The template of a code (logs "GetOriginal:" and the type name); nullptr for an unknown code.
    blocks::InstructionItemBase* GetOriginal(int32_t instructionItemType);
    // A placed block for a saved item, with every block attached to it, under `parent`.
    blocks::InstructionItemBase* MakeBlock(const program::SerializableInstructionItem& item, engine::GameObject* parent);
    // Every block of a saved project onto `root`, in order.
    void MakeBlocks(const program::SerializableInstructionItemList& project, engine::RectTransform* root);
    // The project of the blocks on `root` (its direct children, in order).
    static program::SerializableInstructionItemList SaveBlocks(engine::RectTransform* root);

    // ---- the on/off table ----
    bool IsOffered(int32_t instructionItemType) const;
    // No robot (nullopt): every kind; else the kinds that fit the robot type.
    void OfferFor(std::optional<int> robotType);

    void Awake() override;
    void Transfer(engine::PrefabArchive&) {}

private:
    void LoadOriginals();
    // One block of the saved item, without the blocks of its slots (a placeholder keeps them).
    blocks::InstructionItemBase* MakeOne(const program::SerializableInstructionItem& item, engine::GameObject* parent);
    std::array<engine::WeakRef<blocks::InstructionItemBase>, ORIGINAL_COUNT> _originals{};  // catalogue order
    std::map<int32_t, engine::WeakRef<blocks::InstructionItemBase>> _originalMap;
    std::map<int32_t, bool> _offered;
    std::map<int32_t, std::shared_ptr<engine::Prefab>> _copies;  // a snapshot of each template, made on first use
    engine::GameObject* _holder = nullptr;
};

}  // namespace editor::palette
