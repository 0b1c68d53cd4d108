/*
 * Turns pointer events on a list item into click, long-press and drag callbacks. A press starts a
 * timer that Update checks, and the flags canDraging and longPressTriggered keep the click at the
 * end of a gesture from counting as a separate click.
 */
#include "editor/drag/DragInstructItem.h"

#include "platform/engine/prefab/PrefabArchive.h"
#include "platform/engine/time/Clock.h"
#include "platform/engine/time/Routine.h"

namespace editor::drag {

namespace {
// Holds the item weakly because it may be destroyed before the frame ends; then there is nothing
// to clear.
engine::Routine ClearAtEndOfFrame(engine::WeakRef<DragInstructItem> item) {
    co_await engine::WaitForEndOfFrame();
    if (DragInstructItem* i = item.get()) i->canDraging = false;
}
}  // namespace

void DragInstructItem::Transfer(engine::PrefabArchive& a) {
    a.Field("canDrag", canDrag);
    a.Field("itemId", itemId);
    a.Field("durationThreshold", durationThreshold);
}

void DragInstructItem::ClearCanDragingAtEndOfFrame() { StartCoroutine(ClearAtEndOfFrame(engine::WeakRef<DragInstructItem>(this))); }

void DragInstructItem::Update() {
    if (!isPointerDown || longPressTriggered) return;
    if (static_cast<float>(engine::Time::time()) - timePressStarted > durationThreshold) {
        // Marked before the handler runs and even when a drag suppresses it, so one press gives at
        // most one long press.
        longPressTriggered = true;
        if (!onLongPressHandler.Empty() && !canDraging) onLongPressHandler.Invoke();
    }
}

void DragInstructItem::OnPointerDown(engine::PointerEventData&) {
    timePressStarted = static_cast<float>(engine::Time::time());
    isPointerDown = true;
    longPressTriggered = false;
}

void DragInstructItem::OnPointerUp(engine::PointerEventData&) {
    isPointerDown = false;
    ClearCanDragingAtEndOfFrame();
}

// Stops the timer for good: coming back over the item does not resume it until the next press.
void DragInstructItem::OnPointerExit(engine::PointerEventData&) { isPointerDown = false; }

void DragInstructItem::OnPointerClick(engine::PointerEventData& e) {
    if (canDraging || longPressTriggered) return;
    onClickItemHandler.Invoke(&e);
}

void DragInstructItem::OnBeginDrag(engine::PointerEventData& e) {
    // Handlers run before the flag is set, so they still see canDraging as false.
    onBeginDragHandler.Invoke(&e);
    canDraging = true;
}

void DragInstructItem::OnDrag(engine::PointerEventData& e) { onDragHandler.Invoke(&e); }

void DragInstructItem::OnEndDrag(engine::PointerEventData& e) {
    onEndDragHandler.Invoke(&e);
    ClearCanDragingAtEndOfFrame();
}

void DragInstructItem::OnDestroy() {
    // Listeners are told before the lists are emptied, otherwise none would hear of it.
    onDestroyItemHandler.Invoke(this);
    onDestroyItemHandler.Clear();
    onBeginDragHandler.Clear();
    onDragHandler.Clear();
    onEndDragHandler.Clear();
}

}  // namespace editor::drag
