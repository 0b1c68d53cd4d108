#pragma once
// NumpadType: what the shared keypad shapes its text into.
namespace editor::numpad {

enum class NumpadType { Int = 0, Float = 1 };

}  // namespace editor::numpad
