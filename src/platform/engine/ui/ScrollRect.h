#pragma once
// ScrollRect: a viewport (clipped by a RectMask2D) over a larger content rect that the user drags.
// While dragged the content follows the pointer; released, it keeps moving with its velocity,
// slowed by `decelerationRate` per second, and never leaves the viewport (clamped).
// The content is expected to be a direct child of the viewport, unrotated and unscaled.
#include "platform/engine/core/CallbackList.h"
#include "platform/engine/input/EventData.h"
#include "platform/engine/scene/Component.h"
#include "platform/engine/scene/WeakRef.h"
#include "platform/engine/ui/RectTransform.h"

namespace engine {

class PrefabArchive;
class RectTransform;

class ScrollRect : public Component, public IInitializePotentialDragHandler, public IBeginDragHandler, public IDragHandler,
                   public IEndDragHandler, public IScrollHandler {
public:
    WeakRef<RectTransform> content;
    WeakRef<RectTransform> viewport;  // none = this element
    bool horizontal = true;
    bool vertical = true;
    bool inertia = true;
    float decelerationRate = 0.135f;  // share of velocity kept after one second
    float scrollSensitivity = 20;
    Vector2 velocity;                 // units per second
    CallbackList<void(Vector2)> onValueChanged;

    bool isDragging() const { return _dragging; }
    // 0..1 per axis: 0 = left/bottom edge of the content shown, 1 = right/top.
    Vector2 normalizedPosition();
    void SetNormalizedPosition(Vector2 p);
    void StopMovement() { velocity = {}; }

    unsigned UpdateMask() const override { return kLateUpdate; }
    void Awake() override;
    void LateUpdate() override;
    void OnInitializePotentialDrag(PointerEventData& e) override;
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;
    void OnScroll(PointerEventData& e) override;
    void Transfer(PrefabArchive& a);

private:
    RectTransform* View();
    bool LocalPointer(const PointerEventData& e, Vector2& out);
    // Offset that brings the content back inside the viewport for a content position.
    Vector2 ClampOffset(Vector2 contentPos);
    void SetContentPosition(Vector2 p);
    bool _dragging = false;
    Vector2 _pointerStart, _contentStart, _prevPosition;
    bool _hasPrev = false;
};

}  // namespace engine
