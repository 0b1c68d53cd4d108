#pragma once
// DragInstructItem: a draggable list item driven by the scripts.
//
//   press        timePressStarted = now, isPointerDown, no long press yet;
//   every frame  while pressed and no long press yet: past durationThreshold (1.0 s) the long
//                press is marked, and onLongPressHandler runs unless a drag is under way;
//   release      not pressed; canDraging clears at the end of this frame;
//   leave        not pressed;
//   drag         begin: onBeginDragHandler, then canDraging; move: onDragHandler; end:
//                onEndDragHandler, canDraging clears at the end of this frame;
//   click        ignored while canDraging or after a long press, else onClickItemHandler. The
//                click that a drag's release produces comes in the same frame, so it is ignored.
//   destroy      onDestroyItemHandler(this), then the destroy and drag lists are dropped.
// "now" is the frame clock's scaled time.
#include <cstdint>

#include "platform/engine/core/CallbackList.h"
#include "platform/engine/input/EventData.h"
#include "platform/engine/scene/Component.h"

namespace engine {
class PrefabArchive;
}

namespace editor::drag {

class DragInstructItem : public engine::Component,
                         public engine::IPointerDownHandler,
                         public engine::IPointerUpHandler,
                         public engine::IPointerExitHandler,
                         public engine::IPointerClickHandler,
                         public engine::IBeginDragHandler,
                         public engine::IDragHandler,
                         public engine::IEndDragHandler {
public:
    using EventList = engine::CallbackList<void(engine::PointerEventData*)>;

    EventList onClickItemHandler;
    engine::CallbackList<void(DragInstructItem*)> onDestroyItemHandler;
    EventList onBeginDragHandler;
    EventList onDragHandler;
    EventList onEndDragHandler;
    engine::CallbackList<void()> onLongPressHandler;
    bool canDrag = true;
    bool canDraging = false;
    int itemId = 0;
    float durationThreshold = 1.0f;
    bool isPointerDown = false;
    bool longPressTriggered = false;
    float timePressStarted = 0;

    unsigned UpdateMask() const override { return kUpdate; }
    void Update() override;
    void OnDestroy() override;

    void OnPointerDown(engine::PointerEventData& e) override;
    void OnPointerUp(engine::PointerEventData& e) override;
    void OnPointerExit(engine::PointerEventData& e) override;
    void OnPointerClick(engine::PointerEventData& e) override;
    void OnBeginDrag(engine::PointerEventData& e) override;
    void OnDrag(engine::PointerEventData& e) override;
    void OnEndDrag(engine::PointerEventData& e) override;
    void Transfer(engine::PrefabArchive& a);

private:
    void ClearCanDragingAtEndOfFrame();
};

}  // namespace editor::drag
