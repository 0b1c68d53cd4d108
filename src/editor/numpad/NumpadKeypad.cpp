/*
 * Adapts the blocks' keypad calls to the shared Numpad. Each opening looks up the weakly held
 * Numpad, turns the mode, field and callbacks into the types it takes, and forwards them. No state
 * of the entry is kept here, so text shaping and completion stay with the Numpad.
 */
#include "editor/numpad/NumpadKeypad.h"

#include "editor/numpad/Numpad.h"
#include "platform/engine/ui/RectTransform.h"

namespace editor::numpad {

namespace {

// Two-way choice: whatever is not Int opens as Float, so a new KeypadMode value would need its own
// case here.
NumpadType TypeOf(blocks::KeypadMode mode) { return mode == blocks::KeypadMode::Int ? NumpadType::Int : NumpadType::Float; }

// An empty callback stays an empty delegate, so the keypad skips it.
Numpad::OnValueChangedDelegate Wrap(blocks::IValueKeypad::TextCallback fn) {
    if (!fn) return {};
    return Numpad::OnValueChangedDelegate(std::move(fn));
}

// A null field passes through as a null object instead of being dereferenced.
engine::GameObject* ObjectOf(engine::RectTransform* field) { return field ? field->gameObject() : nullptr; }

}  // namespace

NumpadKeypad::NumpadKeypad(Numpad* numpad) : _numpad(numpad) {}

void NumpadKeypad::Show(blocks::KeypadMode mode, engine::RectTransform* field, const std::string& text,
                        std::optional<program::IntRange> range, TextCallback onValueChanged, TextCallback onInputComplete) {
    Numpad* pad = _numpad.get();
    // With the Numpad gone, neither callback is called, so a block must not count on a completion
    // after each opening.
    if (!pad) return;
    auto changed = Wrap(std::move(onValueChanged));
    auto complete = Wrap(std::move(onInputComplete));
    // The presence of a range picks the overload; an absent one is not replaced by a default
    // range.
    if (range)
        pad->Show(TypeOf(mode), ObjectOf(field), text, *range, std::move(changed), std::move(complete));
    else
        pad->Show(TypeOf(mode), ObjectOf(field), text, std::move(changed), std::move(complete));
}

void NumpadKeypad::ShowAlgorithm(blocks::KeypadMode mode, engine::RectTransform* field, const std::string& text,
                                 TextCallback onValueChanged, TextCallback onInputComplete) {
    if (Numpad* pad = _numpad.get())
        pad->ShowAlgorithm(TypeOf(mode), ObjectOf(field), text, Wrap(std::move(onValueChanged)),
                           Wrap(std::move(onInputComplete)));
}

void NumpadKeypad::SetMinusButtonEnable(bool enabled) {
    if (Numpad* pad = _numpad.get()) pad->SetMinusButtonEnable(enabled);
}

}  // namespace editor::numpad
