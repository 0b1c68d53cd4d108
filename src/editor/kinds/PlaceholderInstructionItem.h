#pragma once
// PlaceholderInstructionItem: a block of a kind this app does not know (a project saved by a newer
// app). It shows that the block is unknown, keeps the saved item whole (its parameters and every
// block attached to it) and writes it back unchanged, apart from its position. It has no
// instruction, so runs and downloads leave it out.
#include "editor/blocks/InstructionItemBase.h"

namespace engine {
class PrefabArchive;
class Text;
}  // namespace engine

namespace editor::kinds {

class PlaceholderInstructionItem : public blocks::InstructionItemBase {
public:
    static constexpr const char* LABEL_KEY = "ui.scratch.block.unknown";

    engine::Text* labelText = nullptr;

    // The saved block this one stands for (copied).
    void Keep(const program::SerializableInstructionItem& item);
    const program::SerializableInstructionItemPtr& savedItem() const { return _saved; }

    program::InstructionPtr Instruction() const override { return nullptr; }
    program::SerializableInstructionItemPtr GetSerializableInstructionItem() override;
    void Transfer(engine::PrefabArchive& a);

private:
    program::SerializableInstructionItemPtr _saved;
};

}  // namespace editor::kinds
