#pragma once
// NumpadKeypad: the blocks' keypad interface served by the editor's one Numpad. The workspace
// owns both; blocks see only blocks::IValueKeypad. When the Numpad is gone (its screen went),
// openings do nothing.
#include "editor/blocks/IValueKeypad.h"
#include "platform/engine/scene/WeakRef.h"

namespace editor::numpad {

class Numpad;

class NumpadKeypad : public blocks::IValueKeypad {
public:
    explicit NumpadKeypad(Numpad* numpad);

    void Show(blocks::KeypadMode mode, engine::RectTransform* field, const std::string& text,
              std::optional<program::IntRange> range, TextCallback onValueChanged, TextCallback onInputComplete) override;
    void ShowAlgorithm(blocks::KeypadMode mode, engine::RectTransform* field, const std::string& text,
                       TextCallback onValueChanged, TextCallback onInputComplete) override;
    void SetMinusButtonEnable(bool enabled) override;

    Numpad* numpad() const { return _numpad.get(); }

private:
    engine::WeakRef<Numpad> _numpad;
};

}  // namespace editor::numpad
