#pragma once
// InstructionItemDrag: the pointer handling of one block (on the block's own element).
//
//   press        remembers the event and schedules the long press 1.0 s later;
//   release      cancels it; a click (not while dragging) raises onClickDelegate;
//   drag begin   cancels the long press. A placed block (Instance) moves to the workspace's
//                block root keeping its local values and follows the pointer by the offset it
//                was grabbed at. A palette template (Template) stays: a copy is made on the
//                block root at the template's position, takes over the rest of the gesture,
//                and the palette panels close;
//   drag move    the block goes last among its siblings (drawn on top), follows the pointer and
//                shows its drop shadows;
//   drag end     shadows off, not dragging, depth 0, offset cleared, onDragEndDelegate (the drop).
// The held block's plug areas are switched on from drag begin to drag end (see AdsorbCollider).
#include "editor/blocks/InstructionItemInitType.h"
#include "platform/engine/core/CallbackList.h"
#include "platform/engine/input/EventData.h"
#include "platform/engine/scene/Component.h"
#include "platform/engine/scene/WeakRef.h"
#include "platform/engine/time/FrameLoop.h"

namespace engine {
class PrefabArchive;
class RectTransform;
}  // namespace engine

namespace editor::workspace {
class BlockWorkspace;
}

namespace editor::drag {

class InstructionItemDrag : public engine::Component,
                            public engine::IPointerDownHandler,
                            public engine::IPointerUpHandler,
                            public engine::IPointerClickHandler,
                            public engine::IInitializePotentialDragHandler,
                            public engine::IBeginDragHandler,
                            public engine::IDragHandler,
                            public engine::IEndDragHandler,
                            public engine::IDropHandler {
public:
    using EventList = engine::CallbackList<void(engine::PointerEventData&)>;
    static constexpr double LONG_PRESS_SECONDS = 1.0;

    unsigned UpdateMask() const override { return 0; }

    EventList onDragBeginDelegate;
    EventList onDragEndDelegate;
    EventList onClickDelegate;
    EventList onLongPressDelegate;
    blocks::InstructionItemInitType instructionItemType = blocks::InstructionItemInitType::Template;
    engine::WeakRef<workspace::BlockWorkspace> scratchProgrammingView;
    bool isDragging = false;

    engine::RectTransform* rectTransform() const { return _rect; }
    engine::Vector3 offset() const { return _offset; }
    bool IsLongPressPending() const { return _longPress.IsPending(); }

    void OnPointerDown(engine::PointerEventData& e) override;
    void OnPointerUp(engine::PointerEventData& e) override;
    void OnPointerClick(engine::PointerEventData& e) override;
    void OnInitializePotentialDrag(engine::PointerEventData&) override {}
    void OnBeginDrag(engine::PointerEventData& e) override;
    void OnDrag(engine::PointerEventData& e) override;
    void OnEndDrag(engine::PointerEventData& e) override;
    void OnDrop(engine::PointerEventData&) override {}

    // Drop shadows of every descendant on or off.
    void SetDropShadows(bool on);

    void Awake() override;
    void OnDestroy() override;
    void Transfer(engine::PrefabArchive& a);

private:
    engine::RectTransform* _rect = nullptr;
    engine::Vector3 _offset{};
    engine::PointerEventData _pressEvent;
    engine::DelayHandle _longPress;
    bool _shadowsOn = false;  // drag moves switch them on once, not on every move

    workspace::BlockWorkspace* Workspace();
    engine::Vector3 PointerWorld(const engine::PointerEventData& e);
    void BeginAsInstance(engine::PointerEventData& e);
    void BeginFromTemplate(engine::PointerEventData& e);
    void SetHeld(bool held);
};

}  // namespace editor::drag
