#pragma once
// InputField: single-line UTF-8 text entry with a caret and a selection.
//
// A tap selects it and starts editing (the platform's text input is switched on); typed text
// and pasted text go in character by character: each character first has to fit in
// `characterLimit` (UTF-16 units, 0 = no limit), then `onValidateInput(text, caretIndex,
// character)` may refuse it (return 0) or replace it (return another character). Line breaks
// are refused. onValueChanged(text) after each change; onEndEdit(text) when editing ends
// (Return, Escape, or another element is selected). Keys: Backspace, Delete, Left/Right (with
// Shift to select), Home, End, Ctrl+A, Ctrl+C, Ctrl+X, Ctrl+V.
#include <string>

#include "platform/engine/core/CallbackList.h"
#include "platform/engine/core/Delegate.h"
#include "platform/engine/core/Utf8.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Selectable.h"
#include "platform/engine/ui/Text.h"

namespace engine {

class Image;

class InputField : public Selectable, public IPointerClickHandler, public ISelectHandler, public IDeselectHandler,
                   public IKeyHandler, public ITextInputHandler {
public:
    using ValidateDelegate = Delegate<char32_t(const std::string& text, int charIndex, char32_t addedChar)>;

    InputField() { styleClass = "input"; }
    const std::string& text() const { return _text; }
    // Sets the text (cut to the limit); raises onValueChanged when it changed.
    void SetText(const std::string& t);
    void SetTextWithoutNotify(const std::string& t);

    int characterLimit = 0;
    ValidateDelegate onValidateInput;
    CallbackList<void(const std::string&)> onValueChanged;
    CallbackList<void(const std::string&)> onEndEdit;
    WeakRef<Text> textComponent;
    WeakRef<Graphic> placeholder;
    WeakRef<Image> caret;
    WeakRef<Image> selection;

    bool isFocused() const { return _focused; }
    int caretPosition() const { return _caret; }  // in characters (code points)
    void SetCaretPosition(int pos);
    int selectionAnchor() const { return _anchor; }
    std::string SelectedText() const;
    void SelectAll();
    void ActivateInputField();
    void DeactivateInputField();
    // Inserts at the caret, through the limit and the validator (as typing does).
    void InsertText(const std::string& utf8);

    void OnPointerClick(PointerEventData& e) override;
    void OnSelect() override;
    void OnDeselect() override;
    void OnKeyDown(const KeyEventData& k) override;
    void OnTextInput(const std::string& utf8) override;
    void Awake() override;
    unsigned UpdateMask() const override { return kUpdate; }  // its own animation each frame
    void Update() override;
    void Transfer(PrefabArchive& a);

    static InputField* Create(GameObject* parent, const std::string& name, float width, const std::string& placeholderText);

protected:
    void ApplyState(State s) override;

private:
    void Changed();
    void DeleteSelection();
    bool HasSelection() const { return _anchor != _caret; }
    void UpdateVisuals();
    std::u32string _chars;
    std::string _text;
    int _caret = 0, _anchor = 0;
    bool _focused = false;
    double _blinkStart = 0;
};

}  // namespace engine
