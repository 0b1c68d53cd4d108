/*
 * An on/off widget, and a group that switches the other members off when one goes on. Set is the
 * normal way to change a toggle: it asks the group whether switching off is allowed, stores the
 * flag, has the group clear the others, then recolours and notifies. Update moves _shownAlpha
 * towards the flag and derives the mark's alpha and the knob's place from it. Toggles join the
 * group through SetGroup or OnEnable, and the group keeps weak references to them in the order
 * they joined.
 */
#include "platform/engine/ui/Toggle.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/scene/PrefabArchive.h"
#include "platform/engine/time/Clock.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"
#include "platform/engine/ui/UiStyle.h"

namespace engine {

void Toggle::SetIsOn(bool on) { Set(on, true); }
void Toggle::SetIsOnWithoutNotify(bool on) { Set(on, false); }

void Toggle::Set(bool on, bool notify) {
    if (_isOn == on) return;
    ToggleGroup* g = _group.get();
    // Counted while this toggle is still on, so a count of 1 means no other is left. Clicking the
    // only active member therefore changes nothing and fires no callback.
    if (g && !on && !g->allowSwitchOff && g->ActiveToggles().size() == 1) return;  // the group keeps one on
    _isOn = on;
    // The flag is already set here, so callbacks of the members switched off see this toggle on.
    // They run before its own callback.
    if (on && g) g->NotifyToggleOn(this, notify);
    // Forced because the colour depends on _isOn as well, while the Selectable state may be the
    // same as before.
    RefreshState(true);
    if (notify) onValueChanged.Invoke(on);
}

// Leaves the old group before joining the new one; null only leaves. A toggle that is on when it
// joins wins over the members already on, without callbacks.
void Toggle::SetGroup(ToggleGroup* g) {
    if (_group.get() == g) return;
    if (auto* old = _group.get()) old->UnregisterToggle(this);
    _group = WeakRef<ToggleGroup>(g);
    if (g) {
        g->RegisterToggle(this);
        if (_isOn) g->NotifyToggleOn(this, false);
    }
}

void Toggle::OnPointerClick(PointerEventData&) {
    if (!IsInteractable()) return;
    SetIsOn(!_isOn);
}

void Toggle::Awake() {
    // The style sheet's value wins; the field's own value is the fallback.
    fadeDuration = UiStyle::GetNumber("toggle.fade", fadeDuration);
    Selectable::Awake();
    // Starts at the end value, so a toggle loaded as on appears on without fading in.
    _shownAlpha = _isOn ? 1.f : 0.f;
}

void Toggle::OnEnable() {
    Selectable::OnEnable();
    // Repeated enabling is harmless to the list, as RegisterToggle skips duplicates. Members
    // loaded as on are not reconciled here but in ToggleGroup::Start.
    if (auto* g = _group.get()) g->RegisterToggle(this);
}

void Toggle::OnDestroy() {
    Selectable::OnDestroy();
    if (auto* g = _group.get()) g->UnregisterToggle(this);
}

void Toggle::Update() {
    Selectable::Update();
    // Fade the on-graphic (and slide the knob) towards the state.
    float target = _isOn ? 1.f : 0.f;
    // A negative alpha means nothing has been shown yet, so it jumps to the target.
    if (_shownAlpha < 0) _shownAlpha = target;
    if (_shownAlpha != target) {
        // With a fade of 0.2 s and a frame of 0.05 s the step is 0.25, four updates in all. The
        // min and max below land exactly on the target, which ends the fade. A duration of 0
        // finishes in one step.
        float step = fadeDuration > 0 ? static_cast<float>(Time::unscaledDeltaTime()) / fadeDuration : 1.f;
        _shownAlpha = target > _shownAlpha ? std::min(target, _shownAlpha + step) : std::max(target, _shownAlpha - step);
    }
    if (graphic) {
        Color c = graphic->color();
        // Replaces the graphic's own alpha, so a half-transparent mark becomes fully opaque when
        // on.
        c.a = _shownAlpha;
        graphic->SetColor(c);
    }
    if (knob) {
        // The knob's centre travels from 10% to 90% of the parent's width, and is at 50% when
        // alpha is 0.5.
        Vector2 a{0.1f + 0.8f * _shownAlpha, 0.5f};
        knob->SetAnchors(a, a);
        knob->SetPivot({0.5f, 0.5f});
        knob->SetAnchoredPosition({0, 0});
    }
}

void Toggle::ApplyState(State s) {
    if (!useStyleColors || !targetGraphic) return;
    // A toggle styled as something else (a picture card: "button.secondary") takes that
    // style's colour for each state, hover and press included.
    if (styleClass != "toggle") {
        Selectable::ApplyState(s);
        if (label) label->SetColor(UiStyle::GetColor(styleClass + ".text"));
        return;
    }
    // A switch shows on and off in its background. A check box keeps one background for both and
    // leaves the difference to the mark, and neither reacts to hover or press here.
    if (knob) targetGraphic->SetColor(UiStyle::GetColor(s == State::Disabled ? "toggle.disabled" : _isOn ? "toggle.on" : "toggle.off"));
    else targetGraphic->SetColor(UiStyle::GetColor(s == State::Disabled ? "toggle.disabled" : "toggle.checkBox"));
    if (label) label->SetColor(UiStyle::GetColor("toggle.label"));
}

void Toggle::Transfer(PrefabArchive& a) {
    Selectable::Transfer(a);
    // Written directly, so loading neither consults the group nor fires callbacks.
    a.Field("isOn", _isOn);
    a.Field("graphic", graphic);
    a.Field("knob", knob);
    a.Field("label", label);
    a.Field("group", _group);  // joined in OnEnable, after references are resolved
}

Toggle* Toggle::Create(GameObject* parent, const std::string& name, const std::string& text, bool asSwitch, ToggleGroup* group) {
    auto* rt = RectTransform::Create(name, parent);
    // At least 48 units high whatever the style says; a check box uses the same number for its
    // width.
    const float h = std::max(48.f, UiStyle::GetNumber(asSwitch ? "toggle.height" : "toggle.checkSize", 52));
    const float w = asSwitch ? UiStyle::GetNumber("toggle.width", 96) : h;
    rt->SetSizeDelta({w, h});
    auto* bg = rt->gameObject()->AddComponent<Image>();
    Toggle* t = nullptr;
    if (asSwitch) {
        bg->cornerRadius = UiStyle::GetNumber("toggle.radius", h / 2);
        auto* k = RectTransform::Create("Knob", rt);
        // Leaves 4 units above and below: a height of 52 gives a knob of 44.
        k->SetSizeDelta({h - 8, h - 8});
        auto* ki = k->gameObject()->AddComponent<Image>();
        ki->SetColor(UiStyle::GetColor("toggle.knob"));
        ki->cornerRadius = (h - 8) / 2;
        ki->raycastTarget = false;
        t = rt->gameObject()->AddComponent<Toggle>();
        t->knob = k;
    } else {
        bg->cornerRadius = UiStyle::GetNumber("toggle.checkRadius", 12);
        auto* ol = rt->gameObject()->AddComponent<Outline>();
        ol->effectColor = UiStyle::GetColor("toggle.checkBorder");
        ol->width = 3;
        auto* m = RectTransform::Create("Checkmark", rt);
        m->SetSizeDelta({h * 0.55f, h * 0.55f});
        auto* mi = m->gameObject()->AddComponent<Image>();
        mi->SetColor(UiStyle::GetColor("toggle.checkMark"));
        mi->cornerRadius = h * 0.12f;
        mi->raycastTarget = false;
        t = rt->gameObject()->AddComponent<Toggle>();
        t->graphic = mi;
    }
    t->targetGraphic = bg;
    if (!text.empty()) {
        auto* lr = RectTransform::Create("Label", rt);
        // Pinned to the right edge at full height, so the label starts 12 units outside the box
        // and the box keeps its size.
        lr->SetAnchors({1, 0}, {1, 1});
        lr->SetPivot({0, 0.5f});
        lr->SetAnchoredPosition({12, 0});
        lr->SetSizeDelta({240, 0});
        auto* lt = lr->gameObject()->AddComponent<Text>();
        lt->SetText(text);
        lt->SetFontSize(UiStyle::GetNumber("toggle.fontSize", 28));
        lt->SetAlignment(TextAnchor::MiddleLeft);
        t->label = lt;
    }
    // Joined once the parts are connected, since joining can recolour other members of the group.
    t->SetGroup(group);
    t->RefreshState(true);
    // Places the knob and sets the mark's alpha now, not at the next update.
    t->Update();
    return t;
}

// ---- ToggleGroup ----

std::vector<Toggle*> ToggleGroup::toggles() const {
    // A fresh list of the members still alive, so callbacks that register or unregister toggles do
    // not disturb a loop over it. The pointers carry no ownership.
    std::vector<Toggle*> out;
    for (auto& w : _toggles)
        if (Toggle* t = w.get()) out.push_back(t);
    return out;
}

bool ToggleGroup::AnyTogglesOn() const {
    auto list = toggles();
    return std::any_of(list.begin(), list.end(), [](Toggle* t) { return t->isOn(); });
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
    std::vector<Toggle*> out;
    for (Toggle* t : toggles())
        if (t->isOn()) out.push_back(t);
    return out;
}

void ToggleGroup::SetAllTogglesOff(bool notify) {
    bool old = allowSwitchOff;
    // Otherwise Set would refuse to switch the last one off. Callbacks fired in the loop see the
    // flag as true; it is restored afterwards.
    allowSwitchOff = true;
    for (Toggle* t : toggles()) t->Set(false, notify);
    allowSwitchOff = old;
}

void ToggleGroup::RegisterToggle(Toggle* t) {
    // Dead references are dropped on the way. The remaining order matters, because Start picks the
    // first member.
    std::erase_if(_toggles, [](const WeakRef<Toggle>& w) { return !w; });
    for (auto& w : _toggles)
        if (w.get() == t) return;
    _toggles.emplace_back(t);
}

void ToggleGroup::UnregisterToggle(Toggle* t) {
    std::erase_if(_toggles, [t](const WeakRef<Toggle>& w) { return !w || w.get() == t; });
}

void ToggleGroup::NotifyToggleOn(Toggle* on, bool notify) {
    for (Toggle* t : toggles())
        if (t != on && t->isOn()) {
            // Set directly, bypassing the group check in Set. If A is on and B is clicked, A hears
            // false first and B hears true afterwards.
            t->_isOn = false;
            t->RefreshState(true);
            if (notify) t->onValueChanged.Invoke(false);
        }
}

void ToggleGroup::Start() {
    // Without switch-off, one toggle is on from the start.
    auto list = toggles();
    // With none on, the first member goes on and its callback fires. With several on, as loading
    // can leave them, the first stays and the rest go off silently, even when allowSwitchOff is
    // set.
    if (!allowSwitchOff && !AnyTogglesOn() && !list.empty()) list.front()->SetIsOn(true);
    else if (ActiveToggles().size() > 1) NotifyToggleOn(ActiveToggles().front(), false);
}

void ToggleGroup::Transfer(PrefabArchive& a) { a.Field("allowSwitchOff", allowSwitchOff); }

}  // namespace engine
