/*
 * Forwards six pointer and drag events of one element to callback lists. The engine calls an
 * override, the override picks its list, and Raise invokes that list within the same call, so the
 * subscribers run before the override returns. The lists are the only state declared here, and no
 * event is kept between calls.
 */
#pragma once
// InstructionItemEventHandler: passes an element's pointer events to six callback lists (for the
// scripts; an empty list is skipped). Each list is given the pointer event.
#include "platform/engine/core/CallbackList.h"
#include "platform/engine/input/EventData.h"
#include "platform/engine/scene/Component.h"

namespace engine {
class PrefabArchive;
}

namespace editor::drag {

class InstructionItemEventHandler : public engine::Component,
                                    public engine::IBeginDragHandler,
                                    public engine::IDragHandler,
                                    public engine::IEndDragHandler,
                                    public engine::IPointerClickHandler,
                                    public engine::IPointerDownHandler,
                                    public engine::IPointerUpHandler {
public:
    using EventList = engine::CallbackList<void(engine::PointerEventData*)>;
    unsigned UpdateMask() const override { return 0; }

    EventList onBeginDragDelegate;
    EventList onDragDelegate;
    EventList onEndDragDelegate;
    EventList onPointerClickDelegate;
    EventList onPointerDownDelegate;
    EventList onPointerUpDelegate;

    void OnBeginDrag(engine::PointerEventData& e) override { Raise(onBeginDragDelegate, e); }
    void OnDrag(engine::PointerEventData& e) override { Raise(onDragDelegate, e); }
    void OnEndDrag(engine::PointerEventData& e) override { Raise(onEndDragDelegate, e); }
    void OnPointerClick(engine::PointerEventData& e) override { Raise(onPointerClickDelegate, e); }
    void OnPointerDown(engine::PointerEventData& e) override { Raise(onPointerDownDelegate, e); }
    void OnPointerUp(engine::PointerEventData& e) override { Raise(onPointerUpDelegate, e); }
    // Writes nothing to the archive and reads nothing from it: subscribers do not come from a
    // prefab and have to be added in code.
    void Transfer(engine::PrefabArchive&) {}

private:
    // Subscribers get the address of the caller's own event, not a copy, so changes they make
    // reach the caller. The pointer comes from a reference and is therefore not null.
    static void Raise(const EventList& list, engine::PointerEventData& e) {
        if (!list.Empty()) list.Invoke(&e);
    }
};

}  // namespace editor::drag
