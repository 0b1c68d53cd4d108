/*
 * Finds the blocks of an instruction tree that work only in a live run and turns them into one
 * localised notice. Find walks the tree and keeps each kind that is in the Kinds table; Describe
 * then looks up a name for each and puts the joined names into the tip text. Nothing is kept
 * between calls except that constant table.
 */
#include "editor/dialogs/LiveOnlyBlocks.h"

#include <algorithm>
#include <set>

#include "shell/DebugUtil.h"
#include "ui/Localization.h"

namespace editor::dialogs {

using program::Instruction;
using program::InstructionItemType;

const std::vector<InstructionItemType>& LiveOnlyBlocks::Kinds() {
    using T = InstructionItemType;
    // Built once, on the first call. Only membership counts, so the order here does not affect the
    // order of names in the notice.
    static const std::vector<InstructionItemType> kinds = {
        T::NeckVerticalMoveInstructionItem, T::AspirationStartInstructionItem, T::AspirationStopInstructionItem,
        T::SpeakerAnimalInstructionItem, T::SpeakerInstrumentInstructionItem, T::SpeakerIntroductionInstructionItem,
        T::StopPlayInstructionItem, T::SetNeckLedInstructionItem, T::SetBottomLedInstructionItem,
        T::SetWheelLedInstructionItem, T::ObstackesInstructionItem, T::ObstaclesDistanceInstructionItem,
        T::ColliderInstructionItem, T::GreyInstructionItem, T::CompassCheckInstructionItem,
        T::CompassAngleInstructionItem, T::GyroInstructionItem, T::DanglingInstructionItem,
        T::Q12DanglingInstructinItem, T::ClockResetInstructionItem, T::SystemTimeInstructionItem,
        T::FeelTouchInstructionItem, T::TakePhotoInstructionItem, T::ShowInstructionItem,
    };
    return kinds;
}

bool LiveOnlyBlocks::IsLiveOnly(InstructionItemType type) {
    const auto& kinds = Kinds();
    return std::find(kinds.begin(), kinds.end(), type) != kinds.end();
}

std::vector<InstructionItemType> LiveOnlyBlocks::Find(const Instruction* root) {
    std::vector<InstructionItemType> found;
    std::set<const Instruction*> seen;
    std::vector<const Instruction*> stack;
    if (root) stack.push_back(root);
    // Depth first in link order; `seen` guards against a tree that links back on itself.
    while (!stack.empty()) {
        const Instruction* x = stack.back();
        stack.pop_back();
        if (!seen.insert(x).second) continue;
        if (IsLiveOnly(x->ItemType()) && std::find(found.begin(), found.end(), x->ItemType()) == found.end())
            found.push_back(x->ItemType());
        // Links are pushed last to first because the stack pops the newest entry: with links 0 and
        // 2 set, 2 is pushed, then 0, so everything under link 0 is walked before link 2.
        for (int i = Instruction::LINK_COUNT - 1; i >= 0; --i)
            if (const auto& next = x->LinkAt(static_cast<Instruction::Link>(i))) stack.push_back(next.get());
    }
    return found;
}

std::string LiveOnlyBlocks::Describe(const std::vector<InstructionItemType>& kinds) {
    if (kinds.empty()) return "";
    const std::string separator = ui::Localization::Get(NAME_SEPARATOR);
    std::string names;
    for (InstructionItemType type : kinds) {
        if (!names.empty()) names += separator;
        // The kind's numeric value is part of the text key, so renumbering the enum needs the same
        // change in the localised texts.
        names += ui::Localization::Get(BLOCK_NAME_PREFIX + std::to_string(static_cast<int>(type)));
    }
    return shell::DebugUtil::Format(ui::Localization::Get(LIVE_ONLY_TIPS), names);
}

}  // namespace editor::dialogs
