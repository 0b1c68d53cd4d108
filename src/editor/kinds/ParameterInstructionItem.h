#pragma once
// ParameterInstructionItem: the shared wiring of every block kind with parameters. The kind's
// rules (option lists, number fields, ranges, defaults, saved keys) live in its
// program::BlockParameterModel; this class only connects the block's controls to the model:
//   an option list (Dropdown)  shows the model's labels; a change is SelectOption;
//   a number field (Button with a Text)  opens the workspace's keypad in the field's mode with
//       its range; each change shows the text typed, completion goes through CompleteInput and
//       the field then shows the model's text (a refused entry puts the old value back);
//   an operand slot  holding a block hides the number field under it (OnSlotAttached clears it).
// Templates show the kind's defaults with their controls switched off; placed blocks switch them
// on. A new kind binds its controls by the model's names in BindControls and picks its code:
//
//   class RotateItem : public ParameterInstructionItem {
//     RotateItem() : ParameterInstructionItem(program::InstructionItemType::RotateInstructionItem) {}
//     void BindControls() override { BindOptionList("direction", rotateTypeDropDown);
//                                    BindNumberField("speed", speedButton, speedText); }
//   };
#include <memory>
#include <vector>

#include "editor/blocks/InstructionItemBase.h"
#include "program/BlockParameterModel.h"

namespace engine {
class Button;
class Dropdown;
class Text;
}  // namespace engine

namespace editor::kinds {

class ParameterInstructionItem : public blocks::InstructionItemBase {
public:
    explicit ParameterInstructionItem(program::InstructionItemType kind);
    ~ParameterInstructionItem() override;

    program::InstructionPtr Instruction() const override { return _model->instruction(); }
    program::BlockParameterModel& model() { return *_model; }

    // Control handlers, by the model's list / field index.
    void ClickNumberField(size_t field);
    void OnNumberChangedHandler(size_t field, const std::string& text);
    void OnNumberInputCompleteHandler(size_t field, const std::string& text);
    void OnOptionChangedHandler(size_t list, int index);

    engine::Dropdown* OptionControl(size_t list) const;
    engine::Button* NumberButton(size_t field) const;
    engine::Text* NumberText(size_t field) const;

    void InitInAwake() override;
    void InitComponentsAsTemplate() override;
    void InitComponentsAsInstance() override;
    program::SerializableInstructionItemPtr GetSerializableInstructionItem() override;
    void SetSerializableInstructionItemData(const program::SerializableInstructionItemData& data) override;
    void SetOperand1InstructionItem(InstructionItemBase* item) override;
    void SetOperand2InstructionItem(InstructionItemBase* item) override;
    void OnSlotResized() override;
    void OnDestroy() override;

protected:
    // The kind names its controls by the model's list and field names.
    virtual void BindControls() {}
    void BindOptionList(const std::string& name, engine::Dropdown* control);
    void BindNumberField(const std::string& name, engine::Button* button, engine::Text* text);
    // The empty condition slot's button: it only shows where a yes/no block goes and never takes
    // a tap (off on templates and placed blocks alike); the block's own gestures go through it.
    void BindConditionButton(engine::Button* button) { _conditionButton = button; }
    // Called as a number field's keypad opens (kinds log here), and once it is open.
    virtual void OnKeypadOpening(size_t /*field*/) {}
    virtual void OnKeypadOpened(size_t /*field*/, blocks::IValueKeypad& /*keypad*/) {}

private:
    std::unique_ptr<program::BlockParameterModel> _model;
    std::vector<engine::Dropdown*> _lists;  // by model list index
    struct Field {
        engine::Button* button = nullptr;
        engine::Text* text = nullptr;
    };
    std::vector<Field> _fields;  // by model field index
    engine::Button* _conditionButton = nullptr;

    void Init();
    void SetControlsInteractable(bool on);
    void RefreshControls();
    void OperandAttached(program::Instruction::Link slot);
};

}  // namespace editor::kinds
