#include "platform/engine/ui/Selectable.h"

#include "platform/engine/scene/PrefabArchive.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/UiStyle.h"

namespace engine {

void Selectable::SetInteractable(bool on) {
    _interactable = on;
    if (!on) _pressed = false;
    RefreshState();
}

bool Selectable::IsInteractable() const {
    if (!_interactable) return false;
    for (GameObject* g = gameObject(); g; g = g->parent()) {
        auto* cg = g->GetComponent<CanvasGroup>();
        if (cg && cg->enabled()) {
            if (!cg->interactable) return false;
            if (cg->ignoreParentGroups) break;
        }
    }
    return true;
}

Selectable::State Selectable::currentState() const {
    if (!IsInteractable()) return State::Disabled;
    if (_pressed) return State::Pressed;
    if (_hover) return State::Highlighted;
    return State::Normal;
}

RectTransform* Selectable::rectTransform() { return GetComponent<RectTransform>(); }

void Selectable::Awake() {
    if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
    RefreshState(true);
}

void Selectable::Update() {
    // Hover, press and the own flag refresh the state when they change; what can change unseen is
    // an interaction group above (its flags, its presence, or the hierarchy).
    const uint64_t groups = CanvasGroup::InteractionVersion(), tree = GameObject::HierarchyVersion();
    if (_applied && groups == _seenInteraction && tree == _seenHierarchy) return;
    _seenInteraction = groups;
    _seenHierarchy = tree;
    RefreshState();
}

void Selectable::OnDisable() {
    _pressed = false;
    _hover = false;
}

void Selectable::RefreshState(bool force) {
    State s = currentState();
    if (!force && _applied && s == _shown) return;
    _shown = s;
    _applied = true;
    ApplyState(s);
}

void Selectable::ApplyState(State s) {
    if (!useStyleColors || !targetGraphic) return;
    static const char* names[] = {".normal", ".highlighted", ".pressed", ".disabled"};
    targetGraphic->SetColor(UiStyle::GetColor(styleClass + names[static_cast<int>(s)]));
}

void Selectable::OnPointerDown(PointerEventData&) {
    if (!IsInteractable()) return;
    _pressed = true;
    RefreshState();
}

void Selectable::OnPointerUp(PointerEventData&) {
    _pressed = false;
    RefreshState();
}

void Selectable::OnPointerEnter(PointerEventData&) {
    _hover = true;
    RefreshState();
}

void Selectable::OnPointerExit(PointerEventData&) {
    _hover = false;
    RefreshState();
}

void Selectable::Transfer(PrefabArchive& a) {
    a.Field("interactable", _interactable);
    a.Field("targetGraphic", targetGraphic);
    a.Field("styleClass", styleClass);
    a.Field("useStyleColors", useStyleColors);
}

}  // namespace engine
