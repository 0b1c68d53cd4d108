/*
 * Holds a number within a range and shows it by moving the anchors of a fill and a handle. Press
 * and drag both run through FromPointer, which turns the pointer into a share of the width and
 * hands it to SetNormalizedValue. Set is where the value is limited, stored, drawn and announced,
 * in that order. Create builds the element tree first and connects the parts afterwards, so it has
 * to refresh layout and colours itself at the end.
 */
#include "platform/engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/scene/PrefabArchive.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/RectTransformUtility.h"
#include "platform/engine/ui/UiStyle.h"

namespace engine {

void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

float Slider::normalizedValue() const {
    // An empty range would divide by zero. A reversed one works: from 10 to 0, value 10 gives 0
    // and value 0 gives 1.
    if (maxValue == minValue) return 0;
    return (_value - minValue) / (maxValue - minValue);
}

void Slider::SetNormalizedValue(float t) { SetValue(minValue + (maxValue - minValue) * std::clamp(t, 0.f, 1.f)); }

void Slider::Set(float v, bool notify) {
    // std::clamp needs its bounds in order, and minValue may be the larger.
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = std::clamp(v, lo, hi);
    if (wholeNumbers) v = std::round(v);
    if (v == _value) {
        // The range fields are public and changing them redraws nothing, so setting the same value
        // again still refreshes the layout.
        UpdateVisuals();
        return;
    }
    _value = v;
    UpdateVisuals();
    if (notify) onValueChanged.Invoke(v);
}

void Slider::UpdateVisuals() {
    // Clamped again because a loaded value or a changed range can leave _value outside the limits.
    float t = std::clamp(normalizedValue(), 0.f, 1.f);
    if (fillRect) {
        // The fill covers the share from 0 to t through its anchors alone, so it follows a resized
        // track without another call.
        fillRect->SetAnchors({0, 0}, {t, 1});
        fillRect->SetSizeDelta({0, 0});
    }
    if (handleRect) {
        handleRect->SetAnchors({t, 0.5f}, {t, 0.5f});
        handleRect->SetAnchoredPosition({0, 0});
    }
}

void Slider::FromPointer(const PointerEventData& e) {
    RectTransform* rt = rectTransform();
    if (!rt) return;
    Canvas* canvas = gameObject()->GetComponentInParent<Canvas>();
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(rt, e.position, canvas ? canvas->camera() : nullptr, local)) return;
    Rect r = rt->rect();
    if (r.width <= 0) return;
    // Both terms are relative to the pivot. For a width of 200 with a centred pivot, r.x is -100,
    // so local.x = -50 gives 0.25. Beyond the ends the share is clamped.
    SetNormalizedValue((local.x - r.x) / r.width);
}

void Slider::OnPointerDown(PointerEventData& e) {
    Selectable::OnPointerDown(e);
    if (IsInteractable()) FromPointer(e);
}

// Checked on each drag event, so disabling the slider mid-drag stops it from changing the value.
void Slider::OnDrag(PointerEventData& e) {
    if (IsInteractable()) FromPointer(e);
}

// Even the smallest movement should count, since the press has already set a value.
void Slider::OnInitializePotentialDrag(PointerEventData& e) { e.useDragThreshold = false; }

void Slider::Awake() {
    Selectable::Awake();
    UpdateVisuals();
}

// Replaces the base tinting: the track has one colour for all states and only the fill shows
// Disabled.
void Slider::ApplyState(State s) {
    if (!useStyleColors) return;
    if (targetGraphic) targetGraphic->SetColor(UiStyle::GetColor("slider.track"));
    if (fillRect)
        if (auto* g = fillRect->GetComponent<Graphic>()) g->SetColor(UiStyle::GetColor(s == State::Disabled ? "slider.disabled" : "slider.fill"));
}

void Slider::Transfer(PrefabArchive& a) {
    Selectable::Transfer(a);
    a.Field("minValue", minValue);
    a.Field("maxValue", maxValue);
    a.Field("wholeNumbers", wholeNumbers);
    // Goes straight to _value, past the limits and callback in Set.
    a.Field("value", _value);
    a.Field("fillRect", fillRect);
    a.Field("handleRect", handleRect);
}

Slider* Slider::Create(GameObject* parent, const std::string& name, float width) {
    const float h = std::max(48.f, UiStyle::GetNumber("slider.height", 56));
    const float th = UiStyle::GetNumber("slider.trackHeight", 16), hs = std::max(48.f, UiStyle::GetNumber("slider.handleSize", 52));
    auto* rt = RectTransform::Create(name, parent);
    rt->SetSizeDelta({width, h});
    // Transparent full-height hit area; the visible track is a thinner bar inside it.
    auto* hit = rt->gameObject()->AddComponent<Image>();
    hit->SetColor(Color(1, 1, 1, 0));
    auto* track = RectTransform::Create("Track", rt);
    track->SetAnchors({0, 0.5f}, {1, 0.5f});
    track->SetSizeDelta({0, th});
    auto* ti = track->gameObject()->AddComponent<Image>();
    ti->cornerRadius = th / 2;
    // Track, fill and handle are no raycast targets, which leaves the pointer to the hit area on
    // the root.
    ti->raycastTarget = false;
    auto* fill = RectTransform::Create("Fill", track);
    auto* fi = fill->gameObject()->AddComponent<Image>();
    fi->cornerRadius = th / 2;
    fi->raycastTarget = false;
    // A child of the root while the fill belongs to the track. The track spans the root's full
    // width, so the same t lands at the same x for both.
    auto* handle = RectTransform::Create("Handle", rt);
    handle->SetSizeDelta({hs, hs});
    auto* hi = handle->gameObject()->AddComponent<Image>();
    hi->SetColor(UiStyle::GetColor("slider.handle"));
    hi->cornerRadius = hs / 2;
    hi->raycastTarget = false;
    auto* ol = handle->gameObject()->AddComponent<Outline>();
    ol->effectColor = UiStyle::GetColor("slider.handleBorder");
    ol->width = 4;
    auto* s = rt->gameObject()->AddComponent<Slider>();
    // Selectable::Awake adopts the element's own Graphic when no target is set, and ApplyState
    // tints it. That would be this hit area, so it is made transparent again before the track
    // becomes the target.
    hit->SetColor(Color(1, 1, 1, 0));
    s->targetGraphic = ti;
    s->fillRect = fill;
    s->handleRect = handle;
    s->UpdateVisuals();
    s->RefreshState(true);
    return s;
}

}  // namespace engine
