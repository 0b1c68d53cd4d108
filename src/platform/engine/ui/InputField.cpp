/*
 * Edits a single line of text held as code points in _chars, with _text as its UTF-8 copy. _caret
 * and _anchor are indices into _chars, and the selection is the span between them. Typing, keys
 * and pasting alter _chars and end in Changed, which rebuilds _text, updates the visuals and
 * notifies. Focus and the EventSystem's selection trigger each other, with _focused ending the
 * loop. UpdateVisuals places caret and selection from measured text, while Update blinks the
 * caret.
 */
#include "platform/engine/ui/InputField.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/input/EventSystem.h"
#include "platform/engine/input/Input.h"
#include "platform/engine/scene/PrefabArchive.h"
#include "platform/engine/render/Fonts.h"
#include "platform/engine/time/Clock.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"
#include "platform/engine/ui/UiStyle.h"

namespace engine {

// Drops line breaks, then cuts from the end to characterLimit, which counts UTF-16 units; zero or
// less means no limit. With limit 3, "ab" plus an emoji counts 4, so the emoji goes and "ab"
// stays. onValidateInput is not consulted. The caret is pulled back into range and any selection
// collapses.
void InputField::SetTextWithoutNotify(const std::string& t) {
    std::u32string chars = Utf8ToUtf32(t);
    std::erase_if(chars, [](char32_t c) { return c == '\n' || c == '\r'; });
    if (characterLimit > 0)
        while (Utf16Length(chars) > static_cast<size_t>(characterLimit)) chars.pop_back();
    _chars = std::move(chars);
    _text = Utf32ToUtf8(_chars);
    _caret = _anchor = std::min(_caret, static_cast<int>(_chars.size()));
    UpdateVisuals();
}

void InputField::SetText(const std::string& t) {
    std::string before = _text;
    SetTextWithoutNotify(t);
    // Compares the cleaned text, so setting "ab" plus a line break over "ab" raises nothing.
    if (_text != before) onValueChanged.Invoke(_text);
}

// Every edit of _chars by the user must end here, as _text is stale until then. Restarting the
// blink keeps the caret visible while typing; handlers run last and see the finished state.
void InputField::Changed() {
    _text = Utf32ToUtf8(_chars);
    _blinkStart = Time::unscaledTime();
    UpdateVisuals();
    onValueChanged.Invoke(_text);
}

void InputField::SetCaretPosition(int pos) {
    _caret = _anchor = std::clamp(pos, 0, static_cast<int>(_chars.size()));
    _blinkStart = Time::unscaledTime();
    UpdateVisuals();
}

// The anchor may lie on either side of the caret, so the ends are sorted first; b is exclusive,
// and equal ends give an empty string.
std::string InputField::SelectedText() const {
    int a = std::min(_anchor, _caret), b = std::max(_anchor, _caret);
    return Utf32ToUtf8(_chars.substr(a, b - a));
}

void InputField::SelectAll() {
    _anchor = 0;
    _caret = static_cast<int>(_chars.size());
    UpdateVisuals();
}

// Leaves _text and the visuals stale, so that a caller can combine it with an insertion; the
// caller must call Changed afterwards.
void InputField::DeleteSelection() {
    int a = std::min(_anchor, _caret), b = std::max(_anchor, _caret);
    _chars.erase(a, b - a);
    _caret = _anchor = a;
}

// Takes typed and pasted text alike and raises onValueChanged once for the whole string. A
// selection is removed before the first character is checked, so it stays removed even if all the
// characters are refused.
void InputField::InsertText(const std::string& utf8) {
    if (!IsInteractable()) return;
    bool changed = false;
    if (HasSelection() && !utf8.empty()) {
        DeleteSelection();
        changed = true;
    }
    for (char32_t c : Utf8ToUtf32(utf8)) {
        if (c == '\n' || c == '\r' || c == 0) continue;
        // The first character that doesn't fit ends the insertion. With limit 5 and 4 units held,
        // an emoji needs 2 and stops it, even if a one-unit letter follows.
        if (characterLimit > 0 && Utf16Length(_chars) + (c >= 0x10000 ? 2 : 1) > static_cast<size_t>(characterLimit)) break;
        if (onValidateInput) {
            // The callback may replace the character or return 0 to drop it. A replacement can
            // take two units instead of one, so the limit is tested again.
            c = onValidateInput(Utf32ToUtf8(_chars), _caret, c);
            if (c == 0) continue;
            if (characterLimit > 0 && Utf16Length(_chars) + (c >= 0x10000 ? 2 : 1) > static_cast<size_t>(characterLimit)) continue;
        }
        _chars.insert(_chars.begin() + _caret, c);
        ++_caret;
        _anchor = _caret;
        changed = true;
    }
    if (changed) Changed();
}

void InputField::ActivateInputField() {
    if (_focused || !IsInteractable()) return;
    // Set before selecting: SetSelectedGameObject can lead to OnSelect and back here, where the
    // guard then returns.
    _focused = true;
    _caret = _anchor = static_cast<int>(_chars.size());
    _blinkStart = Time::unscaledTime();
    // Keys and text go to the selected element.
    if (EventSystem::Current().currentSelectedGameObject() != gameObject()) EventSystem::Current().SetSelectedGameObject(gameObject());
    Input::SetTextInputActive(true);
    RefreshState(true);
    UpdateVisuals();
}

// The guard and the early reset of _focused keep onEndEdit to one call per focus, even when
// deselecting leads here a second time. The text is kept, whichever way editing ended.
void InputField::DeactivateInputField() {
    if (!_focused) return;
    _focused = false;
    _anchor = _caret;
    Input::SetTextInputActive(false);
    RefreshState(true);
    UpdateVisuals();
    onEndEdit.Invoke(_text);
}

void InputField::OnPointerClick(PointerEventData&) {
    if (!IsInteractable()) return;
    if (EventSystem::Current().currentSelectedGameObject() != gameObject()) EventSystem::Current().SetSelectedGameObject(gameObject());
    // Selecting usually activates through OnSelect already; this call covers a field that is still
    // selected but was deactivated by code.
    ActivateInputField();
}

void InputField::OnSelect() { ActivateInputField(); }

void InputField::OnDeselect() { DeactivateInputField(); }

void InputField::OnTextInput(const std::string& utf8) {
    if (_focused) InsertText(utf8);
}

void InputField::OnKeyDown(const KeyEventData& k) {
    if (!_focused) return;
    const int n = static_cast<int>(_chars.size());
    // Moves the caret within the text. Without shift the anchor follows, which clears the
    // selection; with shift it stays, which extends it.
    auto move = [&](int to) {
        _caret = std::clamp(to, 0, n);
        if (!k.shift) _anchor = _caret;
        _blinkStart = Time::unscaledTime();
        UpdateVisuals();
    };
    switch (k.key) {
        case KeyCode::Backspace:
            if (HasSelection()) DeleteSelection();
            else if (_caret > 0) {
                _chars.erase(_caret - 1, 1);
                // Both indices step back together; an anchor left behind would turn into a
                // selection. At the start of the text the key returns without notifying.
                _anchor = --_caret;
            } else return;
            Changed();
            break;
        case KeyCode::Delete:
            if (HasSelection()) DeleteSelection();
            else if (_caret < n) _chars.erase(_caret, 1);
            else return;
            Changed();
            break;
        case KeyCode::Left:
            // Without shift, an arrow key collapses a selection to its edge and goes no further:
            // with anchor 2 and caret 5, Left gives 2 and Right gives 5.
            move(!k.shift && HasSelection() ? std::min(_anchor, _caret) : _caret - 1);
            break;
        case KeyCode::Right:
            move(!k.shift && HasSelection() ? std::max(_anchor, _caret) : _caret + 1);
            break;
        case KeyCode::Home:
            move(0);
            break;
        case KeyCode::End:
            move(n);
            break;
        case KeyCode::A:
            if (k.ctrl) SelectAll();
            break;
        case KeyCode::C:
            if (k.ctrl && HasSelection()) Input::SetClipboardText(SelectedText());
            break;
        case KeyCode::X:
            if (k.ctrl && HasSelection()) {
                Input::SetClipboardText(SelectedText());
                DeleteSelection();
                Changed();
            }
            break;
        case KeyCode::V:
            // Pasting through InsertText applies the same line break, limit and validation rules
            // as typing.
            if (k.ctrl) InsertText(Input::GetClipboardText());
            break;
        case KeyCode::Return:
        case KeyCode::Escape:
            // Deselecting normally deactivates through OnDeselect; the direct call after it then
            // does nothing, but still ends editing if another object was selected.
            if (EventSystem::Current().currentSelectedGameObject() == gameObject()) EventSystem::Current().SetSelectedGameObject(nullptr);
            DeactivateInputField();
            break;
        default:
            break;
    }
}

void InputField::Awake() {
    Selectable::Awake();
    // Puts text loaded from a prefab through the line break and limit rules, without notifying.
    SetTextWithoutNotify(_text);
}

void InputField::Update() {
    Selectable::Update();
    if (caret) {
        float period = UiStyle::GetNumber("input.caretBlink", 0.5f);
        // Even half-periods show the caret: at period 0.5, 0.7 s gives 1 (hidden) and 1.2 s gives
        // 2 (shown). A period of zero or less keeps it steady and avoids the division.
        bool on = _focused && !HasSelection() &&
                  (period <= 0 || static_cast<int>(std::floor((Time::unscaledTime() - _blinkStart) / period)) % 2 == 0);
        caret->SetEnabledDraw(on);
    }
}

void InputField::ApplyState(State s) {
    if (!useStyleColors || !targetGraphic) return;
    targetGraphic->SetColor(UiStyle::GetColor(s == State::Disabled ? "input.disabled" : "input.background"));
    if (auto* ol = GetComponent<Outline>()) {
        // The border depends on _focused and not on the state, which is why focus changes call
        // RefreshState. effectColor is a plain field, so the redraw has to be requested by hand.
        ol->effectColor = UiStyle::GetColor(_focused ? "input.focusBorder" : "input.border");
        gameObject()->MarkDrawDirty();
    }
}

void InputField::UpdateVisuals() {
    if (textComponent) textComponent->SetText(_text);
    if (placeholder) placeholder->SetEnabled(_chars.empty());
    if (!textComponent) return;
    auto* trt = textComponent->GetComponent<RectTransform>();
    if (!trt) return;
    TextSettings t = textComponent->settings;
    t.wrap = false;
    // Width of the text before an index, measured unwrapped with the text's own settings so that
    // it matches what is drawn.
    auto xAt = [&](int index) { return Fonts::Measure(Utf32ToUtf8(_chars.substr(0, index)), t, 0).x; };
    Rect tr = trt->rect();
    Vector3 tl = trt->localPosition();
    const float lineH = t.fontSize * 1.3f;
    if (caret) {
        auto* crt = caret->GetComponent<RectTransform>();
        crt->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
        crt->SetPivot({0.5f, 0.5f});
        crt->SetSizeDelta({3, lineH});
        // The text's left edge plus the width before the caret, relative to the field's centre.
        // With the edge at -134 and 40 units of text before the caret, x is -94.
        crt->SetAnchoredPosition({tl.x + tr.x + xAt(_caret), tl.y + tr.center().y});
    }
    if (selection) {
        auto* srt = selection->GetComponent<RectTransform>();
        int a = std::min(_anchor, _caret), b = std::max(_anchor, _caret);
        bool show = _focused && a != b;
        selection->SetEnabledDraw(show);
        if (show) {
            float x0 = xAt(a), x1 = xAt(b);
            srt->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
            // The pivot on the left lets the width grow rightwards from the first selected
            // character: x0 40 and x1 100 give a bar 60 wide, starting 40 into the text.
            srt->SetPivot({0, 0.5f});
            srt->SetSizeDelta({x1 - x0, lineH});
            srt->SetAnchoredPosition({tl.x + tr.x + x0, tl.y + tr.center().y});
        }
    }
}

void InputField::Transfer(PrefabArchive& a) {
    Selectable::Transfer(a);
    a.Field("text", _text);
    a.Field("characterLimit", characterLimit);
    a.Field("textComponent", textComponent);
    a.Field("placeholder", placeholder);
    a.Field("caret", caret);
    a.Field("selection", selection);
    // The archive holds just the UTF-8 text, so the code points must be rebuilt on loading to keep
    // the two in step.
    if (a.IsLoading()) _chars = Utf8ToUtf32(_text);
}

InputField* InputField::Create(GameObject* parent, const std::string& name, float width, const std::string& placeholderText) {
    auto* rt = RectTransform::Create(name, parent);
    rt->SetSizeDelta({width, std::max(48.f, UiStyle::GetNumber("input.height", 64))});
    auto* bg = rt->gameObject()->AddComponent<Image>();
    bg->cornerRadius = UiStyle::GetNumber("input.radius", 16);
    auto* ol = rt->gameObject()->AddComponent<Outline>();
    ol->width = UiStyle::GetNumber("input.borderWidth", 3);
    ol->effectColor = UiStyle::GetColor("input.border");
    // Clips text that runs past the field, since it isn't wrapped.
    rt->gameObject()->AddComponent<RectMask2D>();
    const float fs = UiStyle::GetNumber("input.fontSize", 28);
    auto make = [&](const char* n) {
        auto* r = RectTransform::Create(n, rt);
        r->SetAnchors({0, 0}, {1, 1});
        r->SetSizeDelta({-32, 0});
        return r;
    };
    // Siblings draw in order: the selection is made first to lie under the text, and the caret
    // last to lie over it.
    auto* sel = RectTransform::Create("Selection", rt)->gameObject()->AddComponent<Image>();
    sel->SetColor(UiStyle::GetColor("input.selection"));
    sel->raycastTarget = false;
    sel->enabledDraw = false;
    auto* ph = make("Placeholder")->gameObject()->AddComponent<Text>();
    ph->SetText(placeholderText);
    ph->SetFontSize(fs);
    ph->SetAlignment(TextAnchor::MiddleLeft);
    ph->SetColor(UiStyle::GetColor("input.placeholder"));
    ph->raycastTarget = false;
    auto* tx = make("Text")->gameObject()->AddComponent<Text>();
    tx->SetFontSize(fs);
    tx->SetAlignment(TextAnchor::MiddleLeft);
    tx->SetColor(UiStyle::GetColor("input.text"));
    tx->settings.wrap = false;
    tx->raycastTarget = false;
    auto* caret = RectTransform::Create("Caret", rt)->gameObject()->AddComponent<Image>();
    caret->SetColor(UiStyle::GetColor("input.caret"));
    caret->raycastTarget = false;
    caret->enabledDraw = false;
    auto* f = rt->gameObject()->AddComponent<InputField>();
    f->targetGraphic = bg;
    f->textComponent = tx;
    f->placeholder = ph;
    f->caret = caret;
    f->selection = sel;
    // The references were set after the component was added, so colours and caret position are
    // brought up to date here.
    f->RefreshState(true);
    f->UpdateVisuals();
    return f;
}

}  // namespace engine
