/*
 * Turns pointer events into click, press and release callbacks, colours the label by state, and
 * builds a complete button from style values. The pointer and state handlers extend the Selectable
 * ones, calling the base version first where they override shared behaviour. Create assembles
 * background, optional effects and label before it adds the Button that refers to them.
 */
#include "platform/engine/ui/Button.h"

#include "platform/engine/scene/PrefabArchive.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"
#include "platform/engine/ui/UiStyle.h"

namespace engine {

void Button::OnPointerClick(PointerEventData&) {
    if (IsInteractable()) onClick.Invoke();
}

void Button::OnPointerDown(PointerEventData& e) {
    Selectable::OnPointerDown(e);
    if (IsInteractable()) onPress.Invoke();
}

void Button::OnPointerUp(PointerEventData& e) {
    // Read before the base call, which may change the flag. Only a press that was registered gives
    // a release.
    bool was = _pressed;
    Selectable::OnPointerUp(e);
    if (was) onRelease.Invoke();
}

void Button::ApplyState(State s) {
    Selectable::ApplyState(s);
    // Only Disabled has its own text colour; all other states share the normal one.
    if (label && useStyleColors) label->SetColor(UiStyle::GetColor(styleClass + (s == State::Disabled ? ".disabledText" : ".text")));
}

void Button::Transfer(PrefabArchive& a) {
    Selectable::Transfer(a);
    a.Field("label", label);
}

Button* Button::Create(GameObject* parent, const std::string& name, const std::string& text, const std::string& styleClass) {
    auto* rt = RectTransform::Create(name, parent);
    // Each side is at least 48, even if the style asks for less.
    rt->SetSizeDelta({std::max(UiStyle::GetNumber(styleClass + ".minWidth", 160), 48.f),
                      std::max(UiStyle::GetNumber(styleClass + ".minHeight", 64), 48.f)});
    auto* bg = rt->gameObject()->AddComponent<Image>();
    bg->cornerRadius = UiStyle::GetNumber(styleClass + ".radius", 24);
    if (UiStyle::Has(styleClass + ".shadow")) {
        auto* sh = rt->gameObject()->AddComponent<Shadow>();
        sh->effectColor = UiStyle::GetColor(styleClass + ".shadow");
        sh->effectDistance = {0, -UiStyle::GetNumber(styleClass + ".shadowOffset", 4)};
    }
    if (UiStyle::Has(styleClass + ".outline")) {
        auto* ol = rt->gameObject()->AddComponent<Outline>();
        ol->effectColor = UiStyle::GetColor(styleClass + ".outline");
        ol->width = UiStyle::GetNumber(styleClass + ".outlineWidth", 3);
    }
    auto* lr = RectTransform::Create("Text", rt);
    lr->SetAnchors({0, 0}, {1, 1});
    lr->SetSizeDelta({-16, -8});
    auto* t = lr->gameObject()->AddComponent<Text>();
    t->SetText(text);
    t->SetFontSize(UiStyle::GetNumber(styleClass + ".fontSize", 28));
    t->SetAlignment(TextAnchor::MiddleCenter);
    // The label takes no pointer hits, leaving them to the background behind it.
    t->raycastTarget = false;
    // Wide enough for its label on one line.
    const float want = t->preferredWidth() + 48;
    // Only ever widens: a preferred width of 140 wants 188 and replaces 160, while 100 wants 148
    // and changes nothing. Text and font size must be set before measuring.
    if (want > rt->sizeDelta().x) rt->SetSizeDelta({want, rt->sizeDelta().y});
    auto* b = rt->gameObject()->AddComponent<Button>();
    b->styleClass = styleClass;
    b->targetGraphic = bg;
    b->label = t;
    // Comes last because ApplyState reads the label and style class set just above.
    b->RefreshState(true);
    return b;
}

}  // namespace engine
