/*
 * Drives an option list from closed caption to pick. Index changes made while running go through
 * Set, which clamps, refreshes the caption and notifies if asked. A tap switches between Show,
 * which builds a new list under the root canvas, and Hide, which destroys it. The weak reference
 * _list is the record of being open: IsExpanded, items and Hide all go by it. As the list is not a
 * child of the dropdown, its callbacks hold the dropdown weakly.
 */
#include "platform/engine/ui/Dropdown.h"

#include <algorithm>

#include "platform/engine/scene/PrefabArchive.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"
#include "platform/engine/ui/UiStyle.h"

namespace engine {

void Dropdown::SetValue(int index) { Set(index, true); }
void Dropdown::SetValueWithoutNotify(int index) { Set(index, false); }

// Clamps into the options: with three of them, 7 becomes 2 and -1 becomes 0; with none the index
// is 0. An unchanged index still refreshes the caption, since the option's text may be new, but
// raises nothing.
void Dropdown::Set(int index, bool notify) {
    if (options.empty()) index = 0;
    else index = std::clamp(index, 0, static_cast<int>(options.size()) - 1);
    if (index == _value) {
        RefreshShownValue();
        return;
    }
    // Value and caption are updated before the callback, so a handler that reads value() gets the
    // new index.
    _value = index;
    RefreshShownValue();
    if (notify) onValueChanged.Invoke(index);
}

// Keeps the current index if it still fits and otherwise clamps it silently: index 4 with two new
// options becomes 1, and onValueChanged is not raised.
void Dropdown::SetOptions(std::vector<std::string> opts) {
    options = std::move(opts);
    Set(_value, false);
    RefreshShownValue();
}

// The range test matters because options is public and _value may come straight from an archive;
// an index that doesn't fit shows an empty caption.
void Dropdown::RefreshShownValue() {
    if (!captionText) return;
    captionText->SetText(_value >= 0 && _value < static_cast<int>(options.size()) ? options[_value] : "");
}

void Dropdown::Awake() {
    Selectable::Awake();
    RefreshShownValue();
}

// The open list hangs under the root canvas, so disabling the dropdown would leave it on screen
// without this Hide.
void Dropdown::OnDisable() {
    Selectable::OnDisable();
    Hide();
}

void Dropdown::OnPointerClick(PointerEventData&) {
    if (!IsInteractable()) return;
    if (IsExpanded()) Hide();
    else Show();
}

// Finds the rows through the name "Panel" that Show gives their parent; change the two together,
// or this returns an empty vector.
std::vector<Button*> Dropdown::items() const {
    std::vector<Button*> out;
    if (GameObject* list = _list.get())
        if (GameObject* panel = list->Find("Panel"))
            for (auto& ch : panel->children())
                if (auto* b = ch->GetComponent<Button>()) out.push_back(b);
    return out;
}

// Does nothing when already open, without options, or without a canvas above. The shade is created
// before the panel because siblings draw in order, which puts the rows on top of it.
void Dropdown::Show() {
    if (IsExpanded() || options.empty()) return;
    RectTransform* own = rectTransform();
    Canvas* root = gameObject()->GetComponentInParent<Canvas>();
    if (!own || !root) return;
    // The nearest canvas may be a nested one; the root covers the screen, so the stretched list
    // and shade do too.
    root = root->rootCanvas();

    // Its own canvas, sorted over every view.
    auto* listRt = RectTransform::Create("Dropdown List", root->gameObject());
    // Cameras draw and hit by layer, so the list takes the layer of the dropdown that opened it.
    listRt->gameObject()->SetLayer(gameObject()->layer());
    listRt->SetAnchors({0, 0}, {1, 1});
    listRt->SetSizeDelta({0, 0});
    auto* canvas = listRt->gameObject()->AddComponent<Canvas>();
    // Without this flag a nested canvas is no sorting root, and its sortingOrder would not lift it
    // over other views.
    canvas->overrideSorting = true;
    canvas->sortingOrder = static_cast<int>(UiStyle::GetNumber("dropdown.sortingOrder", 30000));
    _list = WeakRef<GameObject>(listRt->gameObject());

    // Shade over the screen: a tap outside the list closes it.
    auto* shade = Button::Create(listRt->gameObject(), "Blocker", "", "dropdown");
    shade->useStyleColors = false;
    shade->targetGraphic->SetColor(UiStyle::GetColor("dropdown.shade", Color(0, 0, 0, 0.15f)));
    static_cast<Image*>(shade->targetGraphic.get())->cornerRadius = 0;
    if (auto* sh = shade->GetComponent<Shadow>()) sh->SetEnabled(false);
    if (auto* ol = shade->GetComponent<Outline>()) ol->SetEnabled(false);
    auto* srt = shade->rectTransform();
    srt->SetAnchors({0, 0}, {1, 1});
    srt->SetSizeDelta({0, 0});
    // The list can outlive the dropdown; the callbacks then find null and do nothing.
    WeakRef<Dropdown> self(this);
    shade->onClick.Add([self] {
        if (auto* d = self.get()) d->Hide();
    });

    // The list, under the caption (or above it when there is no room below).
    const float itemH = std::max(48.f, UiStyle::GetNumber("dropdown.itemHeight", 60));
    const float width = own->rect().width;
    // The extra 8 is a margin of 4 above and below the rows: five rows of 60 give 308.
    const float height = itemH * static_cast<float>(options.size()) + 8;
    auto* panel = RectTransform::Create("Panel", listRt);
    panel->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    // With the pivot at the top left, SetPosition below places that corner.
    panel->SetPivot({0, 1});
    panel->SetSizeDelta({width, height});
    auto* pi = panel->gameObject()->AddComponent<Image>();
    pi->SetColor(UiStyle::GetColor("dropdown.listBackground"));
    pi->cornerRadius = UiStyle::GetNumber("dropdown.radius", 16);
    auto* ps = panel->gameObject()->AddComponent<Shadow>();
    ps->effectColor = Color(0, 0, 0, 0.2f);
    ps->effectDistance = {0, -6};
    Rect r = own->rect();
    Vector3 bottomLeft = own->TransformPoint({r.xMin(), r.yMin()});
    Vector3 topLeft = own->TransformPoint({r.xMin(), r.yMax()});
    Rect screen = root->GetComponent<RectTransform>()->worldRect();
    float scale = listRt->lossyScale().y;
    Vector3 at = bottomLeft;
    // Positions are in world units and height in canvas units, hence the scale. With scale 1, a
    // caption from y 200 to 264 and height 308, the list would end at -108, below the screen's 0;
    // its top moves to 572, so its bottom rests on the caption's top edge.
    if (bottomLeft.y - height * scale < screen.yMin()) at = {topLeft.x, topLeft.y + height * scale, topLeft.z};
    panel->SetPosition(at);

    for (size_t i = 0; i < options.size(); ++i) {
        auto* item = Button::Create(panel->gameObject(), "Item " + std::to_string(i), options[i], "dropdown");
        auto* irt = item->rectTransform();
        irt->SetAnchors({0, 1}, {1, 1});
        irt->SetPivot({0.5f, 1});
        irt->SetSizeDelta({-8, itemH});
        // Rows hang from the panel's top edge after the margin of 4: with rows of 60, row 2 starts
        // at -124.
        irt->SetAnchoredPosition({0, -4 - itemH * static_cast<float>(i)});
        static_cast<Image*>(item->targetGraphic.get())->cornerRadius = std::max(0.f, UiStyle::GetNumber("dropdown.radius", 16) - 6);
        if (auto* sh = item->GetComponent<Shadow>()) sh->SetEnabled(false);
        if (auto* ol = item->GetComponent<Outline>()) ol->SetEnabled(false);
        item->label->SetAlignment(TextAnchor::MiddleLeft);
        item->label->GetComponent<RectTransform>()->SetSizeDelta({-32, 0});
        // The selected row has a fixed highlight, so style colouring is switched off before its
        // colour is set.
        if (static_cast<int>(i) == _value) {
            item->useStyleColors = false;
            item->targetGraphic->SetColor(UiStyle::GetColor("dropdown.itemSelected"));
            item->label->SetColor(UiStyle::GetColor("dropdown.text"));
        }
        const int index = static_cast<int>(i);
        // SetValue comes first, so onValueChanged handlers run with the list still open;
        // onItemPicked follows once it is closed, also when the same option was picked again.
        item->onClick.Add([self, index] {
            if (auto* d = self.get()) {
                d->SetValue(index);
                d->Hide();
                d->onItemPicked.Invoke(index);
            }
        });
    }
}

// Harmless when closed. Resetting _list makes IsExpanded false at once, whenever the object itself
// goes away.
void Dropdown::Hide() {
    if (GameObject* list = _list.get()) GameObject::Destroy(list);
    _list.reset();
}

// The index is loaded as it stands, without clamping or notifying; Awake then refreshes the
// caption from it.
void Dropdown::Transfer(PrefabArchive& a) {
    Selectable::Transfer(a);
    a.Field("options", options);
    a.Field("value", _value);
    a.Field("captionText", captionText);
}

Dropdown* Dropdown::Create(GameObject* parent, const std::string& name, std::vector<std::string> opts, float width) {
    auto* rt = RectTransform::Create(name, parent);
    rt->SetSizeDelta({width, std::max(48.f, UiStyle::GetNumber("dropdown.height", 64))});
    auto* bg = rt->gameObject()->AddComponent<Image>();
    bg->cornerRadius = UiStyle::GetNumber("dropdown.radius", 16);
    auto* ol = rt->gameObject()->AddComponent<Outline>();
    ol->effectColor = UiStyle::GetColor("dropdown.border");
    ol->width = UiStyle::GetNumber("dropdown.borderWidth", 3);
    auto* cap = RectTransform::Create("Label", rt);
    cap->SetAnchors({0, 0}, {1, 1});
    cap->SetPivot({0, 0.5f});
    // Starts 20 from the left and is 80 narrower than the field, which leaves 60 at the right for
    // the arrow: at width 300 the text spans 20 to 240.
    cap->SetSizeDelta({-80, 0});
    cap->SetAnchoredPosition({20, 0});
    auto* ct = cap->gameObject()->AddComponent<Text>();
    ct->SetFontSize(UiStyle::GetNumber("dropdown.fontSize", 28));
    ct->SetAlignment(TextAnchor::MiddleLeft);
    ct->SetColor(UiStyle::GetColor("dropdown.text"));
    ct->raycastTarget = false;
    // Arrow: a small downward bar pair drawn as a rotated square.
    auto* arrow = RectTransform::Create("Arrow", rt);
    arrow->SetAnchors({1, 0.5f}, {1, 0.5f});
    arrow->SetAnchoredPosition({-32, 4});
    arrow->SetSizeDelta({16, 16});
    arrow->SetLocalRotation(45);
    auto* ai = arrow->gameObject()->AddComponent<Image>();
    ai->SetColor(UiStyle::GetColor("dropdown.arrow"));
    ai->cornerRadius = 3;
    ai->raycastTarget = false;
    // The component is added before its references and options are set, so nothing it did on being
    // added could show them; the two refreshes below do that.
    auto* d = rt->gameObject()->AddComponent<Dropdown>();
    d->targetGraphic = bg;
    d->captionText = ct;
    d->options = std::move(opts);
    d->RefreshShownValue();
    d->RefreshState(true);
    return d;
}

}  // namespace engine
