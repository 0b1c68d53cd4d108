/*
 * Runs an on-screen keypad that edits one number field at a time. The Show calls go through Open,
 * which places the panel by the field, loads its text and stores two delegates. The digit, sign
 * and point keys then work out a new text and pass it to SetText, which reports the change. Hide
 * ends the entry, clears the state and hands over the final value. Keyboard input runs through the
 * same handlers as the buttons. _text holds the entry itself; the label just displays it.
 */
#include "editor/numpad/Numpad.h"

#include <algorithm>
#include <cstdint>
#include <regex>

#include "platform/engine/core/Utf8.h"
#include "platform/engine/input/EventSystem.h"
#include "platform/engine/input/Input.h"
#include "platform/engine/prefab/Prefab.h"
#include "platform/engine/prefab/PrefabArchive.h"
#include "platform/engine/render/Screen.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"
#include "shell/DebugUtil.h"
#include "shell/NumberText.h"
#include "ui/Localization.h"
#include "ui/UIManager.h"

namespace editor::numpad {

using shell::DebugUtil;
using shell::NumberText;

namespace {

// The result is a view into the argument, so it must not outlive that text. Blank input gives an
// empty view.
std::string_view Trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

// An optional minus, one to seven digits, a point, at most three decimals.
const std::regex& DecimalPattern() {
    // Compiled once, on the first call. The point is required, so "12" would not match; FloatDigit
    // therefore tests only texts that contain one.
    static const std::regex pattern(R"(^([-]?[0-9]{1,7}\.[0-9]{0,3})$)");
    return pattern;
}

}  // namespace

// Returns null if the prefab cannot be loaded or its instance has no Numpad component, so callers
// must check.
Numpad* Numpad::Create(engine::GameObject* parent) {
    std::string error;
    auto prefab = engine::Prefab::Load(PATH, &error);
    if (!prefab) {
        DebugUtil::MyLogError("[Numpad] cannot load {0}: {1}", PATH, error);
        return nullptr;
    }
    engine::GameObject* go = prefab->Instantiate(parent);
    Numpad* pad = go ? go->GetComponent<Numpad>() : nullptr;
    // An instance without the component is of no use and would otherwise stay in the scene.
    if (!pad && go) engine::GameObject::Destroy(go);
    return pad;
}

void Numpad::Awake() {
    // Alone (no editor screen above it) the keypad is a screen canvas of the UI camera.
    if (auto* canvas = GetComponent<engine::Canvas>(); canvas && canvas->isRootCanvas() && !canvas->camera()) {
        if (auto* mgr = ui::UIManager::instance()) canvas->worldCamera = mgr->uiCamera;
    }
    for (size_t i = 0; i < numButtons.size(); ++i) {
        if (!numButtons[i]) continue;
        const int num = static_cast<int>(i);
        // num is a copy, so each button keeps its own digit: entry 3 gets key 103 and sends 3.
        numButtons[i]->onClick.Add(engine::Delegate<void()>::Keyed(this, 100 + i, [this, num] { ClickNumButtonHandler(num); }));
    }
    if (clearButton) clearButton->onClick.Add(engine::Delegate<void()>::Member(this, &Numpad::ClickClearButtonHandler));
    if (minusButton) minusButton->onClick.Add(engine::Delegate<void()>::Member(this, &Numpad::ClickMinusButtonHandler));
    if (pointButton) pointButton->onClick.Add(engine::Delegate<void()>::Member(this, &Numpad::ClickPointButtonHandler));
    if (doneButton) doneButton->onClick.Add(engine::Delegate<void()>::Member(this, &Numpad::Hide));
    // A tap outside ends the entry just as the done button does: it keeps the typed value and does
    // not cancel.
    if (outsideButton) outsideButton->onClick.Add(engine::Delegate<void()>::Member(this, &Numpad::Hide));
    // No completion delegate is stored yet, so this just clears the state and hides the pad.
    Hide();
}

// Destroying an open pad gives the keyboard back but does not report a value.
void Numpad::OnDestroy() { ReleaseKeyboard(); }

// ---- opening ----

void Numpad::Show(NumpadType type, engine::GameObject* field, const std::string& text,
                  OnValueChangedDelegate onValueChanged, OnInputCompleteDelegate onInputComplete) {
    Open(type, field, text, std::move(onValueChanged), std::move(onInputComplete));
    // Empty ranges hide the label that an earlier opening may have left visible.
    SetInputRange(std::nullopt, std::nullopt);
}

void Numpad::Show(NumpadType type, engine::GameObject* field, const std::string& text, const program::IntRange& range,
                  OnValueChangedDelegate onValueChanged, OnInputCompleteDelegate onInputComplete) {
    Open(type, field, text, std::move(onValueChanged), std::move(onInputComplete));
    SetInputRange(range, std::nullopt);
}

void Numpad::Show(NumpadType type, engine::GameObject* field, const std::string& text, const program::IntRange& range1,
                  const program::IntRange& range2, OnValueChangedDelegate onValueChanged,
                  OnInputCompleteDelegate onInputComplete) {
    Open(type, field, text, std::move(onValueChanged), std::move(onInputComplete));
    SetInputRange(range1, range2);
}

void Numpad::ShowAlgorithm(NumpadType type, engine::GameObject* field, const std::string& text,
                           OnValueChangedDelegate onValueChanged, OnInputCompleteDelegate onInputComplete) {
    Open(type, field, text, std::move(onValueChanged), std::move(onInputComplete));
    SetInputAlgorithmRange();
}

// Common start of every Show variant. If the pad is still open for another field, that field's
// delegates are replaced without its completion being called.
void Numpad::Open(NumpadType type, engine::GameObject* field, const std::string& text,
                  OnValueChangedDelegate onValueChanged, OnInputCompleteDelegate onInputComplete) {
    _numpadType = type;
    _field = engine::WeakRef<engine::GameObject>(field);
    _hasField = field != nullptr;
    gameObject()->SetActive(true);
    ApplyMode();
    SetPositionNearby(field);
    // Set without notice, so opening the pad does not count as a change. The text is also kept as
    // _openingText, which Hide falls back on.
    SetText(text, false);
    _openingText = text;
    _onValueChangedDelegate = std::move(onValueChanged);
    _onInputCompleteDelegate = std::move(onInputComplete);
    // An earlier opening may have turned the minus key off. A caller that wants it off must do so
    // after Show, or this line undoes it.
    SetMinusButtonEnable(true);
    TakeKeyboard();
}

// Puts the panel edge to edge with the field, on the side with more room, then keeps it on the
// screen. Without a panel or a field rectangle the panel stays where it is.
void Numpad::SetPositionNearby(engine::GameObject* field) {
    auto* fieldRt = field ? field->GetComponent<engine::RectTransform>() : nullptr;
    if (!panel || !fieldRt) return;
    engine::Canvas::UpdateRootCanvases();
    const engine::Rect f = fieldRt->worldRect();
    const engine::Rect p = panel->worldRect();
    // Half of each height gives the distance between centres at which the edges touch. With a
    // panel of 400, a field of 60 and a screen of 1080, h is 230; a field centred at y 800 is past
    // 540, so the panel's centre goes to 570 and its edge to 770, where the field begins.
    const float h = p.height * 0.5f + f.height * 0.5f;
    const engine::Vector2 centre{f.x + f.width * 0.5f, f.y + f.height * 0.5f};
    // World units are screen pixels, so the field's centre is its screen position.
    const float screenW = static_cast<float>(engine::Screen::width());
    const float screenH = static_cast<float>(engine::Screen::height());
    engine::Vector2 target{centre.x, centre.y > screenH * 0.5f ? centre.y - h : centre.y + h};
    // A key the child cannot reach is no key: the whole panel stays on the screen.
    const float halfW = p.width * 0.5f, halfH = p.height * 0.5f;
    // std::clamp needs its lower bound no greater than the upper, which holds only if the panel
    // fits the screen. A larger panel is not clamped on that axis.
    if (screenW >= p.width) target.x = std::clamp(target.x, halfW, screenW - halfW);
    if (screenH >= p.height) target.y = std::clamp(target.y, halfH, screenH - halfH);
    // The panel's pivot may sit anywhere: move its centre to the target.
    const engine::Vector3 pos = panel->position();
    // If the panel starts at x 100 and is 300 wide, its centre is 250; a pivot at 100 gives an
    // offset of -150. For a target of 500 the position becomes 350, and the panel spans 350 to
    // 650.
    const engine::Vector2 pivotOffset{pos.x - (p.x + halfW), pos.y - (p.y + halfH)};
    panel->SetPosition({target.x + pivotOffset.x, target.y + pivotOffset.y, pos.z});
}

// The ranges feed the label; the key handlers here do not test the entry against them.
void Numpad::SetInputRange(const std::optional<program::IntRange>& range1,
                           const std::optional<program::IntRange>& range2) {
    _inputIntRange1 = range1;
    // A second range counts only along with a first one.
    _inputIntRange2 = range1 ? range2 : std::nullopt;
    if (!inputRangeText) return;
    inputRangeText->gameObject()->SetActive(false);
    if (!_inputIntRange1) return;
    std::string label;
    if (_inputIntRange2) {
        label = DebugUtil::Format(ui::Localization::Get(INPUT_RANGE_2_KEY), _inputIntRange1->Min(),
                                  _inputIntRange1->Max(), _inputIntRange2->Min(), _inputIntRange2->Max());
    } else {
        label = DebugUtil::Format(ui::Localization::Get(INPUT_RANGE_KEY), _inputIntRange1->Min(), _inputIntRange1->Max());
    }
    inputRangeText->SetText(label);
    inputRangeText->gameObject()->SetActive(true);
}

// Shows a fixed text in place of limits, so ranges from an earlier opening are dropped.
void Numpad::SetInputAlgorithmRange() {
    _inputIntRange1.reset();
    _inputIntRange2.reset();
    if (!inputRangeText) return;
    inputRangeText->gameObject()->SetActive(false);
    inputRangeText->SetText(ui::Localization::Get(INPUT_RANGE_ALGORITHM_KEY));
    inputRangeText->gameObject()->SetActive(true);
}

void Numpad::SetMinusButtonEnable(bool enabled) {
    if (minusButton) minusButton->SetInteractable(enabled);
}

// False also when the prefab has no minus button, in which case OnTextInput ignores a typed minus
// too.
bool Numpad::minusButtonEnabled() const { return minusButton && minusButton->interactable(); }

void Numpad::ApplyMode() {
    // The point key means nothing to an integer.
    if (pointButton) pointButton->SetInteractable(_numpadType == NumpadType::Float);
}

// ---- closing ----

void Numpad::Hide() {
    // Everything is cleared before the block hears the result, so its handler may open the
    // keypad again.
    OnInputCompleteDelegate complete = std::move(_onInputCompleteDelegate);
    const std::string finalText = _text;
    const std::string openingText = _openingText;
    const NumpadType type = _numpadType;
    // Must be read before the field reference is reset below.
    const bool fieldGone = FieldGone();
    _field.reset();
    _hasField = false;
    _inputIntRange1.reset();
    _inputIntRange2.reset();
    _onValueChangedDelegate = {};
    _onInputCompleteDelegate = {};
    _openingText.clear();
    SetText("", false);
    ReleaseKeyboard();
    gameObject()->SetActive(false);
    if (!complete || fieldGone) return;
    if (type == NumpadType::Int) {
        // An integer field gets the text as it stands, which may be empty or a lone "-", so the
        // receiver has to parse it.
        complete(finalText);
        return;
    }
    // With an empty float text the completion is not called at all.
    if (finalText.empty()) return;
    if (auto v = NumberText::ReadFloat(finalText)) {
        complete(NumberText::FloatText(*v));
    } else if (auto old = NumberText::ReadFloat(openingText)) {
        // A sign or point with no digits yet: the field keeps the value it had.
        complete(NumberText::FloatText(*old));
    }
}

bool Numpad::IsShown() const { return gameObject()->activeSelf(); }

const std::string& Numpad::text() const { return _text; }

// ---- keys ----

void Numpad::SetText(const std::string& text, bool notify) {
    _text = text;
    if (inputNumberText) inputNumberText->SetText(_text);
    // The delegate also hears unfinished entries such as "-" or "5.", and hears nothing once the
    // field is gone.
    if (notify && _onValueChangedDelegate && !FieldGone()) _onValueChangedDelegate(_text);
}

void Numpad::ClickNumButtonHandler(int num) {
    if (num < 0 || num > 9) return;
    if (_numpadType == NumpadType::Float) FloatDigit(num);
    else IntDigit(num);
}

void Numpad::FloatDigit(int num) {
    const std::string digit(1, static_cast<char>('0' + num));
    // A lone "0" is replaced, not extended: "0" then 5 gives "5", while "0." then 5 gives "0.5".
    const std::string candidate = Trim(_text) == "0" ? digit : _text + digit;
    const size_t length = engine::Utf16Length(candidate);
    if (length > MAX_FLOAT_TEXT_LENGTH) {
        DebugUtil::MyLog("[Text length is {0}, greater than 7,  so return]", static_cast<int>(length));
        return;
    }
    // Stops a fourth decimal: "1.234" then 5 would give "1.2345", which the pattern refuses, so
    // the text stays as it was.
    if (candidate.find('.') != std::string::npos && !std::regex_match(candidate, DecimalPattern())) return;
    if (!NumberText::ReadFloat(candidate)) return;
    SetText(candidate, true);
}

void Numpad::IntDigit(int num) {
    // The digit is joined to the text before parsing, so "-" then 5 reads as -5. If the result
    // cannot be read as an integer, the key press has no effect.
    const auto v = NumberText::ReadInt(_text + static_cast<char>('0' + num));
    if (!v) return;
    SetText(NumberText::IntText(*v), true);
}

// Clearing leaves "0", not an empty text, and reports it as a change.
void Numpad::ClickClearButtonHandler() { SetText("0", true); }

void Numpad::ClickMinusButtonHandler() {
    if (_numpadType == NumpadType::Int) {
        // 64 bits let -v be computed for the lowest 32-bit value too. A text that does not parse
        // counts as 0, so "-" stays "-", while "12" becomes "-12" and a second press brings back
        // "12".
        const int64_t v = NumberText::ReadInt(_text).value_or(0);
        if (v == 0) {
            SetText("-", true);
        } else if (-v <= INT32_MAX) {
            SetText(NumberText::IntText(-v), true);
        } else {
            // -2147483648 has no positive twin in 32 bits: the sign stays.
            SetText(_text, true);
        }
    } else {
        const float v = NumberText::ReadFloat(_text).value_or(0.f);
        SetText(v != 0 ? NumberText::FloatText(-v) : std::string("-"), true);
    }
}

void Numpad::ClickPointButtonHandler() {
    if (_numpadType != NumpadType::Float) return;
    const size_t length = engine::Utf16Length(_text);
    // Tests >= because the point is still to be added; FloatDigit tests > on a text that already
    // includes its digit. Both allow the same longest text.
    if (length >= MAX_FLOAT_TEXT_LENGTH) {
        DebugUtil::MyLog("[Text length is {0} >= 7,  so return]", static_cast<int>(length));
        return;
    }
    if (_text.find('.') != std::string::npos) return;
    SetText(_text + ".", true);
}

// Removes one whole character, not one byte. "12" becomes "1" and then "0", so deleting the last
// character never leaves the text empty.
void Numpad::Backspace() {
    if (_text.empty()) return;
    std::u32string chars = engine::Utf8ToUtf32(_text);
    chars.pop_back();
    SetText(chars.empty() ? std::string("0") : engine::Utf32ToUtf8(chars), true);
}

// ---- keyboard ----

void Numpad::TakeKeyboard() {
    if (!keyboardEntry) return;
    engine::EventSystem::Current().SetSelectedGameObject(gameObject());
    // A second Open without a Hide must not save again, or the pad's own setting would replace the
    // one to restore.
    if (!_keyboardTaken) {
        _textInputBefore = engine::Input::textInputActive();
        _keyboardTaken = true;
    }
    engine::Input::SetTextInputActive(true);
}

void Numpad::ReleaseKeyboard() {
    if (!_keyboardTaken) return;
    _keyboardTaken = false;
    engine::Input::SetTextInputActive(_textInputBefore);
    auto& es = engine::EventSystem::Current();
    // The selection is dropped only if the pad still has it; an object selected in the meantime
    // keeps it.
    if (es.currentSelectedGameObject() == gameObject()) es.SetSelectedGameObject(nullptr);
}

void Numpad::OnKeyDown(const engine::KeyEventData& e) {
    if (!keyboardEntry || !IsShown()) return;
    switch (e.key) {
        case engine::KeyCode::Backspace:
        case engine::KeyCode::Delete: Backspace(); break;
        case engine::KeyCode::Return:
        // Escape keeps the typed value like Return, since both go through Hide.
        case engine::KeyCode::Escape: Hide(); break;
        default: break;
    }
}

// Works byte by byte: the bytes of a multi-byte UTF-8 character never equal an ASCII one, so such
// characters are skipped. A comma counts as a point.
void Numpad::OnTextInput(const std::string& utf8) {
    if (!keyboardEntry) return;
    for (char c : utf8) {
        // Checked for each character, because a change delegate may close the pad partway through
        // the text.
        if (!IsShown()) return;
        if (c >= '0' && c <= '9') {
            ClickNumButtonHandler(c - '0');
        } else if (c == '-') {
            // The minus handler does not look at the button's state itself, so a disabled minus
            // key has to be respected here.
            if (minusButtonEnabled()) ClickMinusButtonHandler();
        } else if (c == '.' || c == ',') {
            if (_numpadType == NumpadType::Float) ClickPointButtonHandler();
        }
    }
}

// The prefab may leave controls out: the code above tests each pointer before use.
void Numpad::Transfer(engine::PrefabArchive& a) {
    a.Field("inputRangeText", inputRangeText);
    a.Field("inputNumberText", inputNumberText);
    a.Field("panel", panel);
    a.Field("minusButton", minusButton);
    a.Field("pointButton", pointButton);
    a.Field("clearButton", clearButton);
    a.Field("doneButton", doneButton);
    a.Field("outsideButton", outsideButton);
    a.Field("numButtons", numButtons);
}

}  // namespace editor::numpad
