#pragma once
// LongPressTrigger: raises onLongPress when a press on the element lasts `durationThreshold`
// seconds (style "longPress.duration", 1.0) of the frame clock; releasing, leaving the element
// or starting a drag first cancels it. It does not take drags itself, so a scroll view or a
// draggable parent still gets them.
#include "platform/engine/core/CallbackList.h"
#include "platform/engine/input/EventData.h"
#include "platform/engine/scene/Component.h"
#include "platform/engine/time/FrameLoop.h"

namespace engine {

class PrefabArchive;

class LongPressTrigger : public Component, public IPointerDownHandler, public IPointerUpHandler, public IPointerExitHandler {
public:
    float durationThreshold = 1.0f;
    CallbackList<void()> onLongPress;
    bool isPending() const { return _pending.IsPending(); }

    unsigned UpdateMask() const override { return kUpdate; }
    void Awake() override;
    void Update() override;
    void OnDisable() override;
    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnPointerExit(PointerEventData& e) override;
    void Transfer(PrefabArchive& a);

private:
    void Cancel();
    DelayHandle _pending;
    int _pointerId = 0;
    bool _styled = false;
};

}  // namespace engine
