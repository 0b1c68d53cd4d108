/*
 * Passes a block's request for a keypad on to the shared numpad, turning the mode, the field and
 * the callbacks into the numpad's own types. The numpad is held weakly: once it is gone, Show
 * returns early and neither callback is called.
 */
#include "editor/workspace/NumpadKeypad.h"

#include "editor/numpad/Numpad.h"
#include "platform/engine/ui/RectTransform.h"

namespace editor::workspace {

NumpadKeypad::NumpadKeypad(numpad::Numpad* numpad) : _numpad(numpad) {}

numpad::Numpad* NumpadKeypad::numpad() const { return _numpad.get(); }

void NumpadKeypad::Show(blocks::KeypadMode mode, engine::RectTransform* field, const std::string& text,
                        std::optional<program::IntRange> range, TextCallback onValueChanged, TextCallback onInputComplete) {
    numpad::Numpad* pad = _numpad.get();
    if (!pad) return;
    const auto type = mode == blocks::KeypadMode::Int ? numpad::NumpadType::Int : numpad::NumpadType::Float;
    engine::GameObject* go = field ? field->gameObject() : nullptr;
    // The wrapper owns the moved callback and skips an empty one, so a block may leave out either
    // of the two.
    numpad::Numpad::OnValueChangedDelegate changed = [cb = std::move(onValueChanged)](const std::string& t) {
        if (cb) cb(t);
    };
    numpad::Numpad::OnInputCompleteDelegate complete = [cb = std::move(onInputComplete)](const std::string& t) {
        if (cb) cb(t);
    };
    if (range)
        pad->Show(type, go, text, *range, std::move(changed), std::move(complete));
    else
        pad->Show(type, go, text, std::move(changed), std::move(complete));
}

}  // namespace editor::workspace
