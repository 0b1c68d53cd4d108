#pragma once
// NumpadKeypad: the shared Numpad as the keypad blocks ask for (IValueKeypad). Blocks open it
// with a mode, the field, its text and an optional range; the numpad shows the range label.
#include "editor/blocks/IValueKeypad.h"
#include "platform/engine/scene/WeakRef.h"

namespace editor::numpad {
class Numpad;
}

namespace editor::workspace {

class NumpadKeypad : public blocks::IValueKeypad {
public:
    explicit NumpadKeypad(numpad::Numpad* numpad);

    void Show(blocks::KeypadMode mode, engine::RectTransform* field, const std::string& text,
              std::optional<program::IntRange> range, TextCallback onValueChanged, TextCallback onInputComplete) override;
    numpad::Numpad* numpad() const;

private:
    engine::WeakRef<numpad::Numpad> _numpad;
};

}  // namespace editor::workspace
