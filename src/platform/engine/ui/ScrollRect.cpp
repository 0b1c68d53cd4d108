/*
 * Moves a content rect inside a view by drag, wheel and inertia. Every move goes through
 * SetContentPosition, which freezes switched-off axes, clamps with ClampOffset and fires
 * onValueChanged only on a real change. A drag records the pointer and content start points, and
 * OnDrag places the content relative to them. LateUpdate samples velocity from the content's
 * movement during the drag and spends it after release, so both phases share `velocity` and
 * `_prevPosition`.
 */
#include "platform/engine/ui/ScrollRect.h"

#include <cmath>

#include "platform/engine/scene/PrefabArchive.h"
#include "platform/engine/time/Clock.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/RectTransformUtility.h"

namespace engine {

RectTransform* ScrollRect::View() { return viewport ? viewport.get() : GetComponent<RectTransform>(); }

// Above 1 the glide would speed up, and a negative base would make std::pow in LateUpdate return
// NaN.
void ScrollRect::Awake() { decelerationRate = std::clamp(decelerationRate, 0.f, 1.f); }

// Measured in the view's space, not the content's, so moving the content does not shift the
// pointer readings of the same drag.
bool ScrollRect::LocalPointer(const PointerEventData& e, Vector2& out) {
    Canvas* canvas = gameObject()->GetComponentInParent<Canvas>();
    return RectTransformUtility::ScreenPointToLocalPointInRectangle(View(), e.position, canvas ? canvas->camera() : nullptr, out);
}

Vector2 ScrollRect::ClampOffset(Vector2 contentPos) {
    RectTransform* view = View();
    if (!content || !view) return {};
    Rect vr = view->rect();
    Vector2 old = content->anchoredPosition();
    // The content is placed at the candidate position just long enough to read its localPosition,
    // then put back. An early return between the two calls would leave it moved.
    content->SetAnchoredPosition(contentPos);
    Vector3 lp = content->localPosition();
    content->SetAnchoredPosition(old);
    Rect cr = content->rect();
    float cx0 = lp.x + cr.x, cx1 = cx0 + cr.width, cy0 = lp.y + cr.y, cy1 = cy0 + cr.height;
    Vector2 off;
    // For a view spanning x 0..100 and content 300 wide, a left edge at 20 gives -20 and a right
    // edge at 80 gives +20. A switched-off axis keeps offset 0.
    if (horizontal) {
        if (cr.width <= vr.width) off.x = vr.xMin() - cx0;  // short content sits at the left
        else if (cx0 > vr.xMin()) off.x = vr.xMin() - cx0;
        else if (cx1 < vr.xMax()) off.x = vr.xMax() - cx1;
    }
    if (vertical) {
        if (cr.height <= vr.height) off.y = vr.yMax() - cy1;  // short content sits at the top
        else if (cy1 < vr.yMax()) off.y = vr.yMax() - cy1;
        else if (cy0 > vr.yMin()) off.y = vr.yMin() - cy0;
    }
    return off;
}

void ScrollRect::SetContentPosition(Vector2 p) {
    if (!content) return;
    Vector2 cur = content->anchoredPosition();
    if (!horizontal) p.x = cur.x;
    if (!vertical) p.y = cur.y;
    p += ClampOffset(p);
    // Pushing against an edge clamps back to the current position, so listeners hear nothing.
    if (p == cur) return;
    content->SetAnchoredPosition(p);
    onValueChanged.Invoke(normalizedPosition());
}

// Stops a running glide before the drag starts, so old velocity is not blended into the new
// samples.
void ScrollRect::OnInitializePotentialDrag(PointerEventData&) { velocity = {}; }

void ScrollRect::OnBeginDrag(PointerEventData& e) {
    // From the press point: the content stays under the finger, threshold included.
    PointerEventData at = e;
    at.position = e.pressPosition;
    if (!content || !LocalPointer(at, _pointerStart)) return;
    _contentStart = content->anchoredPosition();
    _dragging = true;
}

void ScrollRect::OnDrag(PointerEventData& e) {
    if (!_dragging) return;
    Vector2 local;
    if (!LocalPointer(e, local)) return;
    // Counted from the start points, not the previous event: a pointer 50 units past the edge must
    // come back 50 before the content moves again.
    SetContentPosition(_contentStart + (local - _pointerStart));
}

void ScrollRect::OnEndDrag(PointerEventData&) { _dragging = false; }

void ScrollRect::OnScroll(PointerEventData& e) {
    if (!content) return;
    Vector2 d = e.scrollDelta;
    d.y = -d.y;  // wheel up shows what is above
    // With vertical scrolling off, the wheel drives the horizontal axis: a delta of 1 at
    // sensitivity 20 moves the content by -20 in x.
    if (!vertical) d = {d.y, 0};
    SetContentPosition(content->anchoredPosition() + d * scrollSensitivity);
}

void ScrollRect::LateUpdate() {
    if (!content) return;
    float dt = static_cast<float>(Time::unscaledDeltaTime());
    if (dt <= 0) return;
    Vector2 pos = content->anchoredPosition();
    if (_dragging && inertia) {
        if (_hasPrev) {
            Vector2 v = (pos - _prevPosition) / dt;
            // Blends a share of the newest speed in: 0.16 at dt 0.016, all of it from 0.1 s up. A
            // pointer held still feeds in zeros, so pausing before release damps the glide.
            float k = std::min(1.f, dt * 10);
            velocity = velocity + (v - velocity) * k;
        }
    } else if (!_dragging && inertia && (velocity.x != 0 || velocity.y != 0)) {
        // The power makes the slowdown independent of frame rate: 0.135 keeps about 0.37 after
        // half a second and 0.135 after a full one.
        float keep = std::pow(decelerationRate, dt);
        velocity = velocity * keep;
        // Exponential decay only creeps towards zero, so speeds under 1 unit per second are cut
        // off.
        if (std::fabs(velocity.x) < 1) velocity.x = 0;
        if (std::fabs(velocity.y) < 1) velocity.y = 0;
        Vector2 next = pos + velocity * dt;
        Vector2 off = ClampOffset(next);
        if (off.x != 0) velocity.x = 0;
        if (off.y != 0) velocity.y = 0;
        SetContentPosition(next);
    } else if (!inertia) {
        velocity = {};
    }
    _prevPosition = content->anchoredPosition();
    _hasPrev = true;
}

Vector2 ScrollRect::normalizedPosition() {
    RectTransform* view = View();
    if (!content || !view) return {};
    Rect vr = view->rect(), cr = content->rect();
    Vector3 lp = content->localPosition();
    Vector2 n;
    float hx = cr.width - vr.width, hy = cr.height - vr.height;
    // An axis without overflow reports 0 in x and 1 in y, matching the left and top placement in
    // ClampOffset.
    n.x = hx > 0 ? (vr.xMin() - (lp.x + cr.x)) / hx : 0;
    n.y = hy > 0 ? (vr.yMin() - (lp.y + cr.y)) / hy : 1;
    return n;
}

void ScrollRect::SetNormalizedPosition(Vector2 p) {
    RectTransform* view = View();
    if (!content || !view) return;
    Rect vr = view->rect(), cr = content->rect();
    Vector3 lp = content->localPosition();
    Vector2 cur = content->anchoredPosition();
    float hx = cr.width - vr.width, hy = cr.height - vr.height;
    Vector2 target = cur;
    // Shifts by the gap between the wanted and the current edge. With 200 units of vertical
    // overflow, a view bottom at 0 and a content bottom at -200, p.y = 0.5 wants -100 and adds
    // 100.
    if (hx > 0) target.x = cur.x + (vr.xMin() - p.x * hx) - (lp.x + cr.x);
    if (hy > 0) target.y = cur.y + (vr.yMin() - p.y * hy) - (lp.y + cr.y);
    SetContentPosition(target);
}

void ScrollRect::Transfer(PrefabArchive& a) {
    a.Field("content", content);
    a.Field("viewport", viewport);
    a.Field("horizontal", horizontal);
    a.Field("vertical", vertical);
    a.Field("inertia", inertia);
    a.Field("decelerationRate", decelerationRate);
    a.Field("scrollSensitivity", scrollSensitivity);
}

}  // namespace engine
