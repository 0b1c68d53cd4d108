/*
 * Switches an element between its own rect and a portrait placement. Awake remembers the rect and
 * places the element once; Apply then runs each late update and writes only when the orientation
 * has changed.
 */
#include "ui/AspectLayout.h"

#include "platform/engine/prefab/PrefabArchive.h"
#include "platform/engine/render/Screen.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/ui/RectTransform.h"

namespace ui {

// A square screen counts as landscape.
bool AspectLayout::ScreenIsPortrait() { return engine::Screen::height() > engine::Screen::width(); }

void AspectLayout::Awake() {
    // Must come before Apply, which may overwrite the rect with the portrait values.
    if (auto* rt = gameObject()->GetComponent<engine::RectTransform>())
        _landscape = {rt->anchorMin(), rt->anchorMax(), rt->pivot(), rt->anchoredPosition(), rt->sizeDelta()};
    Apply();
}

void AspectLayout::Apply() {
    const int portrait = ScreenIsPortrait() ? 1 : 0;
    if (portrait == _portrait) return;
    auto* rt = gameObject()->GetComponent<engine::RectTransform>();
    if (!rt) return;
    // Set only once a rect is found, so an element without one is tried again on the next call.
    _portrait = portrait;
    const Placement p = portrait ? Placement{portraitAnchorMin, portraitAnchorMax, portraitPivot, portraitPosition,
                                             portraitSize}
                                 : _landscape;
    rt->SetAnchors(p.anchorMin, p.anchorMax);
    rt->SetPivot(p.pivot);
    rt->SetAnchoredPosition(p.position);
    rt->SetSizeDelta(p.size);
}

void AspectLayout::Transfer(engine::PrefabArchive& a) {
    a.Field("portraitAnchorMin", portraitAnchorMin);
    a.Field("portraitAnchorMax", portraitAnchorMax);
    a.Field("portraitPivot", portraitPivot);
    a.Field("portraitPosition", portraitPosition);
    a.Field("portraitSize", portraitSize);
}

}  // namespace ui
