/*
 * Turns a held press into onLongPress by way of a delayed call on the main frame loop. Pointer
 * down starts the delay; pointer up, exit, disabling or too much movement seen in Update cancels
 * it.
 */
#include "platform/engine/ui/LongPressTrigger.h"

#include "platform/engine/input/EventSystem.h"
#include "platform/engine/scene/PrefabArchive.h"
#include "platform/engine/scene/WeakRef.h"
#include "platform/engine/ui/UiStyle.h"

namespace engine {

void LongPressTrigger::Awake() {
    if (!_styled) durationThreshold = UiStyle::GetNumber("longPress.duration", durationThreshold);
}

void LongPressTrigger::Cancel() { _pending.Cancel(); }

void LongPressTrigger::OnPointerDown(PointerEventData& e) {
    Cancel();
    _pointerId = e.pointerId;
    // The delayed call may outlive the component, so it holds a weak reference and does nothing
    // once the target is gone.
    WeakRef<LongPressTrigger> self(this);
    _pending = FrameLoop::Main().Delay(durationThreshold, [self] {
        if (auto* t = self.get()) t->onLongPress.Invoke();
    });
}

void LongPressTrigger::OnPointerUp(PointerEventData&) { Cancel(); }
void LongPressTrigger::OnPointerExit(PointerEventData&) { Cancel(); }
void LongPressTrigger::OnDisable() { Cancel(); }

void LongPressTrigger::Update() {
    if (!_pending.IsPending()) return;
    auto* d = EventSystem::Current().GetPointerData(_pointerId);
    if (!d) return;
    Vector2 moved = d->position - d->pressPosition;
    if (d->dragging || moved.magnitude() >= EventSystem::Current().pixelDragThreshold) Cancel();
}

void LongPressTrigger::Transfer(PrefabArchive& a) {
    float before = durationThreshold;
    a.Field("durationThreshold", durationThreshold);
    // Only a loaded value that differs from the current one counts as set; otherwise a later Awake
    // still takes the style's duration.
    if (a.IsLoading() && durationThreshold != before) _styled = true;
}

}  // namespace engine
