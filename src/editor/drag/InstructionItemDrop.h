#pragma once
// InstructionItemDrop: what releasing a dragged block D does.
//   1. Pointer inside the shown delete area: the delete area hides and D goes into the rubbish
//      bin (a head block ignores it). Nothing else.
//   2. D's x in its parent below the delete area's width: moved right to that width, so a free
//      block never stays under the delete area's column.
//   3. D has a target O (of block K): O hides; by O's kind D attaches to K's slot through K's
//      setter. A drop on K's bottom connector inserts D's whole sequence between K and K's
//      follower F (F goes to the end of D's sequence).
//   4. The delete area hides.
// The target stays set; the next separation D sees while dragged clears it.
#include "platform/engine/input/EventData.h"

namespace editor::blocks {
class InstructionItemBase;
}

namespace editor::drag {

class InstructionItemDrop {
public:
    static void Drop(blocks::InstructionItemBase& dragged, engine::PointerEventData& e);
    // The last block of the sequence that starts at `first` (along subsequent slots).
    static blocks::InstructionItemBase* LastOfSequence(blocks::InstructionItemBase* first);
};

}  // namespace editor::drag
