#pragma once
// LiveOnlyBlocks: the block kinds whose download records carry function code 0, which the
// robot shares between many devices and so cannot act on from a file: neck up/down, suction,
// the animal/instrument/introduction sounds and stop sound, the neck, bottom and wheel lights,
// the later models' sensors, and show text. They work only in a live run. The download dialog
// names those found in a program before the file is written.
#include <string>
#include <vector>

#include "program/Instruction.h"
#include "program/InstructionItemType.h"

namespace editor::dialogs {

class LiveOnlyBlocks {
public:
    static constexpr const char* LIVE_ONLY_TIPS = "ui.scratch.download_project_view.live_only_tips";
    static constexpr const char* NAME_SEPARATOR = "ui.scratch.download_project_view.name_separator";
    // Followed by the kind's code: the block's name in the notice.
    static constexpr const char* BLOCK_NAME_PREFIX = "ui.scratch.download_project_view.block.";

    static bool IsLiveOnly(program::InstructionItemType type);
    static const std::vector<program::InstructionItemType>& Kinds();

    // The live-only kinds in the tree below `root` (every link, `root` included), each once, in
    // walk order.
    static std::vector<program::InstructionItemType> Find(const program::Instruction* root);
    // The localised notice naming `kinds`; "" when there are none.
    static std::string Describe(const std::vector<program::InstructionItemType>& kinds);
};

}  // namespace editor::dialogs
