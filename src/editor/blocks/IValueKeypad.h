#pragma once
// IValueKeypad: what a block needs of the workspace's shared numeric keypad. A block opens it
// next to the tapped field with the field's text, an optional range for the label, a callback
// for every change (the block shows the text live) and one for the final text (the block checks
// and applies it through its parameter model).
#include <functional>
#include <optional>
#include <string>

#include "program/IntRange.h"

namespace engine {
class RectTransform;
}

namespace editor::blocks {

enum class KeypadMode { Int = 0, Float = 1 };

class IValueKeypad {
public:
    using TextCallback = std::function<void(const std::string& text)>;
    virtual ~IValueKeypad() = default;
    virtual void Show(KeypadMode mode, engine::RectTransform* field, const std::string& text,
                      std::optional<program::IntRange> range, TextCallback onValueChanged, TextCallback onInputComplete) = 0;
    // The operator blocks' form: decimal numbers of any size, said so by the range label.
    virtual void ShowAlgorithm(KeypadMode mode, engine::RectTransform* field, const std::string& text,
                               TextCallback onValueChanged, TextCallback onInputComplete) {
        Show(mode, field, text, std::nullopt, std::move(onValueChanged), std::move(onInputComplete));
    }
    // After Show: switches the minus key of the open keypad on or off (Show switches it on).
    virtual void SetMinusButtonEnable(bool /*enabled*/) {}
};

}  // namespace editor::blocks
