#pragma once
// BlockLights: the editor's blocks lighting up as the records of a download file run on the
// virtual robot. Begin takes the record map of the compile that wrote the file (the instruction
// each record came from) and the instructions that gave no record a file can act on; the blocks
// of those get a grey frame for the run. OnRecord lights the block of the record that ran and
// puts the one before out, so a wait's block stays lit while the wait lasts. End puts every light
// and frame out. Blocks are found once, at Begin, on the programming screen; a block deleted
// during the run simply no longer lights. Without a map (a file from elsewhere) nothing lights.
#include <cstddef>
#include <unordered_map>
#include <vector>

#include "platform/engine/scene/WeakRef.h"

namespace program {
class Instruction;
}
namespace editor::blocks {
class InstructionItemBase;
}

namespace app::virtualrobot {

class BlockLights {
public:
    using Item = editor::blocks::InstructionItemBase;

    void Begin(std::vector<const program::Instruction*> recordMap, const std::vector<const program::Instruction*>& inert);
    void OnRecord(size_t position);
    void End();

    bool active() const { return !_map.empty(); }
    // The block lit now (none between runs or while the record has no block).
    Item* lit() const;
    // The blocks marked for having no record a file can act on.
    std::vector<Item*> marked() const;

private:
    Item* Find(const program::Instruction* x) const;
    std::vector<const program::Instruction*> _map;
    std::unordered_map<const program::Instruction*, engine::WeakRef<Item>> _blocks;
    std::vector<engine::WeakRef<Item>> _marked;
    engine::WeakRef<Item> _lit;
};

}  // namespace app::virtualrobot
