/*
 * Keeps a block's dropdowns and number buttons in step with its parameter model, which holds the
 * values. InitInAwake comes first: the kind binds its controls into two tables indexed like the
 * model's lists and fields, and the dropdowns are filled. One of the two InitComponents methods
 * then adds handlers and switches the controls on or off. Input from a control or the keypad goes
 * into the model, and RefreshControls copies the model's state back to the screen. Loading and
 * operand changes end in the same refresh. OnDestroy removes the handlers.
 */
#include "editor/kinds/ParameterInstructionItem.h"

#include <algorithm>
#include <cmath>

#include "editor/blocks/IValueKeypad.h"
#include "editor/views/AutoDestroyTipsView.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Dropdown.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"
#include "ui/LocalizationController.h"

namespace editor::kinds {

using program::Instruction;

// The same number selects the model and becomes the block's type. The model reaches translations
// and tips through the two callbacks.
ParameterInstructionItem::ParameterInstructionItem(program::InstructionItemType kind)
    : _model(program::BlockParameterModel::Create(static_cast<int32_t>(kind),
                                                  [](const std::string& key) { return ui::LocalizationController::Get(key); },
                                                  [](const std::string& tip) { views::AutoDestroyTipsView::Open(tip); })) {
    instructionItemType = static_cast<int32_t>(kind);
}

ParameterInstructionItem::~ParameterInstructionItem() = default;

// The control is stored at the model's index, so kinds may bind in any order: binding index 1
// first grows the table to two entries, with null at 0. A name the model lacks is ignored, and
// that control gets no options or handler.
void ParameterInstructionItem::BindOptionList(const std::string& name, engine::Dropdown* control) {
    const int i = _model->FindOptionList(name);
    if (i < 0) return;
    if (_lists.size() <= static_cast<size_t>(i)) _lists.resize(static_cast<size_t>(i) + 1, nullptr);
    _lists[static_cast<size_t>(i)] = control;
}

void ParameterInstructionItem::BindNumberField(const std::string& name, engine::Button* button, engine::Text* text) {
    const int i = _model->FindNumberField(name);
    if (i < 0) return;
    if (_fields.size() <= static_cast<size_t>(i)) _fields.resize(static_cast<size_t>(i) + 1);
    _fields[static_cast<size_t>(i)] = {button, text};
}

// These three return null both past the end of the table and for an unbound entry, so callers can
// loop over the model's indexes but must test the result.
engine::Dropdown* ParameterInstructionItem::OptionControl(size_t list) const { return list < _lists.size() ? _lists[list] : nullptr; }
engine::Button* ParameterInstructionItem::NumberButton(size_t field) const { return field < _fields.size() ? _fields[field].button : nullptr; }
engine::Text* ParameterInstructionItem::NumberText(size_t field) const { return field < _fields.size() ? _fields[field].text : nullptr; }

namespace {

// An option list widens to its widest option, so no translation overflows it; it is never
// narrower than its layout makes it.
bool FitOptionList(engine::Dropdown* d) {
    engine::Text* caption = d->captionText.get();
    auto* rect = d->GetComponent<engine::RectTransform>();
    if (!caption || !rect) return false;
    // The caption itself does the measuring: each option is put into it in turn, so the text shown
    // before must be restored afterwards.
    const std::string shown = caption->text();
    float widest = 0;
    for (const std::string& option : d->options) {
        caption->SetText(option);
        widest = std::max(widest, caption->preferredWidth());
    }
    caption->SetText(shown);
    constexpr float kPadding = 40;
    // If the widest option measures 100.5, w is 141: a dropdown 160 wide is left alone and gives
    // false, one 120 wide grows to 141 and gives true.
    const float w = std::ceil(widest + kPadding);
    if (w <= rect->size().x) return false;
    rect->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Horizontal, w);
    return true;
}

}  // namespace

void ParameterInstructionItem::InitInAwake() {
    BindControls();
    const auto& lists = _model->optionLists();
    for (size_t i = 0; i < lists.size(); ++i)
        if (engine::Dropdown* d = OptionControl(i)) {
            // Options go in before the selected index, which is a position among them.
            d->SetOptions(lists[i].labels);
            d->SetValueWithoutNotify(lists[i].selectedIndex);
            FitOptionList(d);
        }
    RefreshControls();
}

void ParameterInstructionItem::Init() {
    // Each run adds another click listener, so Init should run once per block, after InitInAwake
    // has filled the table.
    for (size_t i = 0; i < _fields.size(); ++i)
        if (engine::Button* b = _fields[i].button) b->onClick.Add([this, i] { ClickNumberField(i); });
    // With the flag off, the values already in the model stay and are shown.
    if (shouldLoadDefaultData) _model->LoadDefaults();
    RefreshControls();
}

void ParameterInstructionItem::InitComponentsAsTemplate() {
    Init();
    SetControlsInteractable(false);
}

void ParameterInstructionItem::InitComponentsAsInstance() {
    Init();
    SetControlsInteractable(true);
    // Only placed blocks listen for option changes; templates never get this handler.
    for (size_t i = 0; i < _lists.size(); ++i)
        if (engine::Dropdown* d = _lists[i]) d->onValueChanged.Add([this, i](int index) { OnOptionChangedHandler(i, index); });
}

// The handlers hold a plain pointer to this block, so they are cleared before it goes. A control
// may already be destroyed by then, hence the IsDestroyed tests.
void ParameterInstructionItem::OnDestroy() {
    for (auto* d : _lists)
        if (d && !d->IsDestroyed()) d->onValueChanged.Clear();
    for (auto& f : _fields)
        if (f.button && !f.button->IsDestroyed()) f.button->onClick.Clear();
    InstructionItemBase::OnDestroy();
}

void ParameterInstructionItem::SetControlsInteractable(bool on) {
    for (auto* d : _lists)
        if (d) d->SetInteractable(on);
    for (auto& f : _fields)
        if (f.button) f.button->SetInteractable(on);
    if (_conditionButton) _conditionButton->SetInteractable(false);
}

// Dropdowns are set without notifying, so a refresh started by OnOptionChangedHandler does not
// call that handler again.
void ParameterInstructionItem::RefreshControls() {
    const auto& fields = _model->numberFields();
    for (size_t i = 0; i < fields.size(); ++i)
        if (engine::Text* t = NumberText(i)) t->SetText(fields[i].text);
    const auto& lists = _model->optionLists();
    for (size_t i = 0; i < lists.size(); ++i) {
        engine::Dropdown* d = OptionControl(i);
        if (!d) continue;
        if (d->options != lists[i].labels) {  // a list that follows another (the sounds of a type)
            d->SetOptions(lists[i].labels);
            // The base's resize step is needed only if the new labels made the dropdown wider.
            if (FitOptionList(d)) InstructionItemBase::OnSlotResized();
        }
        if (d->value() != lists[i].selectedIndex) d->SetValueWithoutNotify(lists[i].selectedIndex);
    }
}

namespace {
bool IsOperand(const std::string& fieldName) { return fieldName == "operand1" || fieldName == "operand2"; }
}  // namespace

// Does nothing without a keypad or for an index past the model's fields. An unbound button still
// opens the keypad, with a null rect.
void ParameterInstructionItem::ClickNumberField(size_t field) {
    blocks::IValueKeypad* keypad = numpad();
    const auto& fields = _model->numberFields();
    if (!keypad || field >= fields.size()) return;
    OnKeypadOpening(field);
    const auto& f = fields[field];
    engine::Button* button = NumberButton(field);
    const auto mode = f.mode == program::NumberFieldModel::Mode::Integer ? blocks::KeypadMode::Int : blocks::KeypadMode::Float;
    engine::RectTransform* rect = button ? button->GetComponent<engine::RectTransform>() : nullptr;
    // The keypad may still be open when the block is gone, so both callbacks hold a weak reference
    // and then do nothing.
    auto changed = [w = engine::WeakRef<ParameterInstructionItem>(this), field](const std::string& text) {
        if (auto* self = w.get()) self->OnNumberChangedHandler(field, text);
    };
    auto complete = [w = engine::WeakRef<ParameterInstructionItem>(this), field](const std::string& text) {
        if (auto* self = w.get()) self->OnNumberInputCompleteHandler(field, text);
    };
    // An operand of an operator block takes any decimal number: its label says so.
    if (IsOperand(f.name))
        keypad->ShowAlgorithm(mode, rect, f.text, changed, complete);
    else
        keypad->Show(mode, rect, f.text, f.range, changed, complete);
    OnKeypadOpened(field, *keypad);
}

// Shows the text exactly as typed; the model's own text replaces it only on completion, so an
// unfinished entry is not rewritten midway.
void ParameterInstructionItem::OnNumberChangedHandler(size_t field, const std::string& text) {
    _model->OnInputChanged(field, text);
    if (engine::Text* t = NumberText(field)) t->SetText(text);
}

void ParameterInstructionItem::OnNumberInputCompleteHandler(size_t field, const std::string& text) {
    _model->CompleteInput(field, text);
    RefreshControls();
}

// All controls are refreshed, because a choice in one list can replace the labels of another.
void ParameterInstructionItem::OnOptionChangedHandler(size_t list, int index) {
    _model->SelectOption(list, index);
    RefreshControls();
}

// The base builds the item, then the model adds its parameters to that item's data.
program::SerializableInstructionItemPtr ParameterInstructionItem::GetSerializableInstructionItem() {
    auto item = InstructionItemBase::GetSerializableInstructionItem();
    _model->WriteData(item->serializableInstructionItemData);
    return item;
}

void ParameterInstructionItem::SetSerializableInstructionItemData(const program::SerializableInstructionItemData& data) {
    InstructionItemBase::SetSerializableInstructionItemData(data);
    _model->ApplyData(data);
    RefreshControls();
}

// The model may change a number field when its slot is filled, so the texts are refreshed after it
// is told.
void ParameterInstructionItem::OperandAttached(Instruction::Link slot) {
    _model->OnSlotAttached(slot);
    RefreshControls();
}

void ParameterInstructionItem::SetOperand1InstructionItem(InstructionItemBase* item) {
    InstructionItemBase::SetOperand1InstructionItem(item);
    OperandAttached(Instruction::Link::Operand1);
}

void ParameterInstructionItem::SetOperand2InstructionItem(InstructionItemBase* item) {
    InstructionItemBase::SetOperand2InstructionItem(item);
    OperandAttached(Instruction::Link::Operand2);
}

void ParameterInstructionItem::OnSlotResized() {
    // A number field under an occupied operand slot is covered by the block in it.
    const std::pair<Instruction::Link, const char*> operands[] = {{Instruction::Link::Operand1, "operand1"},
                                                                  {Instruction::Link::Operand2, "operand2"}};
    for (const auto& [slot, name] : operands) {
        const int i = _model->FindNumberField(name);
        // Kinds without this operand field, or with no button bound to it, are skipped.
        if (engine::Button* b = i >= 0 ? NumberButton(static_cast<size_t>(i)) : nullptr) {
            const bool free = SlotItem(slot) == nullptr;
            if (b->gameObject()->activeSelf() != free) b->gameObject()->SetActive(free);
        }
    }
    // The base runs last, once the number buttons are in their final shown or hidden state.
    InstructionItemBase::OnSlotResized();
}

}  // namespace editor::kinds
