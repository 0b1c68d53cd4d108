#include "editor/drag/InstructionItemDrop.h"

#include "editor/blocks/AutoAdjustSizeInstructionsRoot.h"
#include "editor/blocks/DeferredBlocks.h"
#include "editor/blocks/InstructionItemBase.h"
#include "editor/drag/AdsorbCollider.h"
#include "editor/drag/AdsorbTargetRules.h"
#include "editor/workspace/BlockWorkspace.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/RectTransformUtility.h"

namespace editor::drag {

using blocks::InstructionItemBase;
using Link = program::Instruction::Link;

InstructionItemBase* InstructionItemDrop::LastOfSequence(InstructionItemBase* first) {
    InstructionItemBase* last = first;
    while (InstructionItemBase* next = last->subsequentInstructionItem()) last = next;
    return last;
}

void InstructionItemDrop::Drop(InstructionItemBase& d, engine::PointerEventData& e) {
    blocks::AutoAdjustSizeInstructionsRoot::Batch batch;  // the anchors above measure once each
    workspace::BlockWorkspace* view = d.scratchProgrammingView();
    engine::RectTransform* bin = view ? view->deleteArea() : nullptr;
    if (bin && bin->gameObject()->activeInHierarchy() &&
        engine::RectTransformUtility::RectangleContainsScreenPoint(bin, e.position, view->uiCamera())) {
        bin->gameObject()->SetActive(false);
        d.OnDragIntoRubbishBin();
        return;
    }
    if (bin) {
        // Not left under the bin's column: the block's left edge goes to the column's right edge
        // (on screen, so that it holds at any zoom and scroll of the workspace).
        engine::RectTransform* rect = d.rectTransform();
        engine::Vector3 b[4], r[4];
        bin->GetWorldCorners(b);
        rect->GetWorldCorners(r);
        const float over = b[2].x - r[0].x;
        if (over > 0) {
            const engine::Vector3 at = rect->position();
            rect->SetPosition({at.x + over, at.y, at.z});
        }
    }
    if (AdsorbCollider* target = d.touchedAdsorbCollider.get()) {
        InstructionItemBase* k = target->instructionItemBase;
        target->Hide();
        std::optional<Link> slot = AdsorbTargetRules::DropSlot(target->adsorbColliderType);
        if (k && slot) {
            if (*slot == Link::Subsequent) {
                // Blocks kept for later (large programs) stay so where they can: what follows `k`
                // goes after the last block of the dropped sequence, or after the items kept at
                // its end; made blocks cannot follow kept items, so those are made first.
                InstructionItemBase* last = LastOfSequence(&d);
                auto keptIn = [](InstructionItemBase* b) {
                    return blocks::DeferredBlocks::In(b->subsequentInstructionRoot ? b->subsequentInstructionRoot->gameObject() : nullptr);
                };
                blocks::DeferredBlocks* keptAfterK = keptIn(k);
                blocks::DeferredBlocks* keptAfterLast = keptIn(last);
                if (keptAfterK && keptAfterLast) {
                    keptAfterLast->Append(*keptAfterK);
                    engine::GameObject::Destroy(keptAfterK->gameObject());
                } else if (keptAfterK && last->subsequentInstructionRoot) {
                    keptAfterK->gameObject()->SetParent(last->subsequentInstructionRoot->gameObject());
                } else if (keptAfterLast && k->subsequentInstructionItem() && view) {
                    view->MakeDeferredBlocksIn(last->subsequentInstructionRoot);
                }
                if (InstructionItemBase* follower = k->subsequentInstructionItem())
                    LastOfSequence(&d)->SetSubsequentInstructionItem(follower);
                k->SetSubsequentInstructionItem(&d);
            } else {
                k->SetSlotItem(*slot, &d);
            }
        }
    }
    if (view) view->OnEndEditInstruction(&d);
}

}  // namespace editor::drag
