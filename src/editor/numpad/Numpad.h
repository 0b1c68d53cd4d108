#pragma once
// Numpad: the one on-screen keypad of the editor, shared by every block's numeric field.
//
// A block opens it next to the tapped field with the field's text, an optional range label and
// two callbacks: `_onValueChangedDelegate` hears the text after every accepted key (the block
// shows it live), `_onInputCompleteDelegate` hears the final text once when the keypad closes.
// The keypad shapes the text for its mode and never enforces a range (the blocks do):
//   Float  digits are refused beyond 7 characters or 3 decimals; one point; a leading "0" is
//          replaced by the first digit. Closing completes with the number in its decimal text
//          form ("5." -> "5", "0.50" -> "0.5"); an empty text completes nothing, and a text that
//          is not a number yet ("-", ".", "-.") completes with the text the keypad was opened
//          with (nothing when that is no number either), so the field shows its old value again.
//   Int    the text is always a 32-bit integer's text (a digit that would overflow is refused);
//          closing completes with the text as it stands.
// The minus key toggles the sign; on 0 it leaves a lone "-" waiting for digits. Clear gives "0".
//
// The layout "ui/scratch/numpad" is a full-screen layer: a tap outside the panel or on the done
// key closes it. On a desktop the keyboard works too while it is open: digits, "-", ".",
// Backspace (drops the last character; "0" when nothing is left), Enter and Escape close.
// Opening again while open replaces the callbacks without completing the earlier entry. When the
// field is destroyed while the keypad is open (its block went), its callbacks are not called.
// Frame-loop thread only.
#include <optional>
#include <string>
#include <vector>

#include "editor/numpad/NumpadType.h"
#include "platform/engine/core/Delegate.h"
#include "platform/engine/input/EventData.h"
#include "platform/engine/prefab/ComponentRegistry.h"
#include "platform/engine/scene/Component.h"
#include "platform/engine/scene/WeakRef.h"
#include "program/IntRange.h"

namespace engine {
class Button;
class GameObject;
class PrefabArchive;
class RectTransform;
class Text;
}  // namespace engine

namespace editor::numpad {

class Numpad : public engine::Component,
               public engine::ISelectHandler,
               public engine::IKeyHandler,
               public engine::ITextInputHandler {
public:
    using OnValueChangedDelegate = engine::Delegate<void(const std::string& text)>;
    using OnInputCompleteDelegate = engine::Delegate<void(const std::string& text)>;

    static constexpr const char* PATH = "ui/scratch/numpad";
    static constexpr const char* INPUT_RANGE_KEY = "ui.scratch.numpad.input_range";
    static constexpr const char* INPUT_RANGE_2_KEY = "ui.scratch.numpad.input_range_2";
    static constexpr const char* INPUT_RANGE_ALGORITHM_KEY = "ui.scratch.numpad.input_range_algorithm";
    static constexpr size_t MAX_FLOAT_TEXT_LENGTH = 7;

    // Loads the layout through the resource manager and places it under `parent` (the editor
    // screen); hidden until a block opens it. None when the layout cannot be loaded.
    static Numpad* Create(engine::GameObject* parent);

    // ---- layout fields ----
    engine::Text* inputRangeText = nullptr;
    engine::Text* inputNumberText = nullptr;
    engine::RectTransform* panel = nullptr;  // the keypad panel, placed next to the field
    engine::Button* minusButton = nullptr;
    engine::Button* pointButton = nullptr;
    engine::Button* clearButton = nullptr;
    engine::Button* doneButton = nullptr;
    engine::Button* outsideButton = nullptr;      // the full-screen layer behind the panel
    std::vector<engine::Button*> numButtons;      // the digit keys 0 to 9, in that order

    // `field` is the tapped element (its rectangle places the panel); `text` its current text.
    void Show(NumpadType type, engine::GameObject* field, const std::string& text, OnValueChangedDelegate onValueChanged,
              OnInputCompleteDelegate onInputComplete);
    void Show(NumpadType type, engine::GameObject* field, const std::string& text, const program::IntRange& range,
              OnValueChangedDelegate onValueChanged, OnInputCompleteDelegate onInputComplete);
    void Show(NumpadType type, engine::GameObject* field, const std::string& text, const program::IntRange& range1,
              const program::IntRange& range2, OnValueChangedDelegate onValueChanged,
              OnInputCompleteDelegate onInputComplete);
    // The operator blocks' form: the label says any number will do.
    void ShowAlgorithm(NumpadType type, engine::GameObject* field, const std::string& text,
                       OnValueChangedDelegate onValueChanged, OnInputCompleteDelegate onInputComplete);
    // Completes (see above) and closes.
    void Hide();
    void SetMinusButtonEnable(bool enabled);

    // ---- key handlers (bound to the keys of the layout) ----
    void ClickNumButtonHandler(int num);
    void ClickClearButtonHandler();
    void ClickMinusButtonHandler();
    void ClickPointButtonHandler();

    // ---- the steps of opening ----
    // Centres the panel on the field horizontally, below it when the field is in the upper half
    // of the screen, else above it; the panel is kept on the screen.
    void SetPositionNearby(engine::GameObject* field);
    // The range label for no, one or two ranges.
    void SetInputRange(const std::optional<program::IntRange>& range1, const std::optional<program::IntRange>& range2);
    void SetInputAlgorithmRange();

    bool IsShown() const;
    NumpadType numpadType() const { return _numpadType; }
    const std::string& text() const;
    bool minusButtonEnabled() const;

    // Whether typed keys reach the keypad while it is open (a desktop keyboard; off on phones,
    // where asking for text input would raise the system keyboard over the keypad).
#ifdef __ANDROID__
    static inline bool keyboardEntry = false;
#else
    static inline bool keyboardEntry = true;
#endif

    void Awake() override;
    void OnDestroy() override;
    unsigned UpdateMask() const override { return 0; }
    void OnSelect() override {}
    void OnKeyDown(const engine::KeyEventData& e) override;
    void OnTextInput(const std::string& utf8) override;
    void Transfer(engine::PrefabArchive& a);

private:
    void Open(NumpadType type, engine::GameObject* field, const std::string& text, OnValueChangedDelegate onValueChanged,
              OnInputCompleteDelegate onInputComplete);
    void SetText(const std::string& text, bool notify);
    void FloatDigit(int num);
    void IntDigit(int num);
    void Backspace();
    void ApplyMode();
    void TakeKeyboard();
    void ReleaseKeyboard();
    bool FieldGone() const { return _hasField && !_field.get(); }

    NumpadType _numpadType = NumpadType::Int;
    std::optional<program::IntRange> _inputIntRange1;
    std::optional<program::IntRange> _inputIntRange2;
    OnValueChangedDelegate _onValueChangedDelegate;
    OnInputCompleteDelegate _onInputCompleteDelegate;
    std::string _text;          // the text being typed, mirrored by inputNumberText
    std::string _openingText;   // what the field showed when the keypad opened
    engine::WeakRef<engine::GameObject> _field;
    bool _hasField = false;
    bool _keyboardTaken = false;
    bool _textInputBefore = false;
};

BB_REGISTER_COMPONENT(Numpad);

}  // namespace editor::numpad
