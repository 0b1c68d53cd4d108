#pragma once
// BlockParameterModel: the parameter rules of one block kind, without any UI.
//
// A block owns one model; the model owns the block's instruction and knows, for its kind, the
// option lists (labels, option index -> instruction value), the number fields (integer or
// decimal, range, default, the message logged for an out-of-range entry), the keys under which
// the block is saved, and what loading saved data does. The editor shows what the model
// describes and forwards the user's actions:
//   SelectOption(list, index)    a choice in an option list (sets the instruction field, logs)
//   CompleteInput(field, text)   a finished keypad entry (checked; the field then shows the
//                                instruction's value, so a refused entry puts the old one back)
//   OnSlotAttached(slot)         a value block dropped into an operand slot
//   SetDisplayCharacter(text)    the show block's text input
// LoadDefaults() is what a block that received no saved data does at start; ApplyData() is what
// a block placed from a project does (and it cancels the defaults). Labels that are localised
// come from the look-up function given at creation (key -> text; the key itself without one).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "program/Instruction.h"
#include "program/IntRange.h"
#include "program/ProjectFormat.h"

namespace program {

struct OptionListModel {
    std::string name;                 // "direction", "angle", "type", "color", "sound"
    std::string key;                  // the saved key ("MoveDirectionIndex")
    std::vector<std::string> labels;  // what the list shows, in option order
    std::vector<int32_t> values;      // option index -> value put into the instruction
    int selectedIndex = 0;
};

struct NumberFieldModel {
    enum class Mode { Integer, Decimal };
    std::string name;  // "speed", "time", "power", "times", "operand1", "operand2"
    std::string key;   // the saved key ("MoveSpeed")
    Mode mode = Mode::Integer;
    std::optional<IntRange> range;  // shown next to the keypad; none = no range
    std::string text;               // what the field shows
};

class BlockParameterModel {
public:
    using LocalizeFn = std::function<std::string(const std::string& key)>;
    using TipFn = std::function<void(const std::string& text)>;

    // None for a code that names no block kind. `tip` shows a short message (the zero divisor).
    static std::unique_ptr<BlockParameterModel> Create(int32_t instructionItemType, LocalizeFn localize = {}, TipFn tip = {});
    // The same, owning an instruction that already exists (it must be of the kind's class).
    static std::unique_ptr<BlockParameterModel> Create(int32_t instructionItemType, InstructionPtr instruction,
                                                       LocalizeFn localize = {}, TipFn tip = {});
    ~BlockParameterModel();

    InstructionItemType ItemType() const { return _type; }
    const InstructionPtr& instruction() const { return _instruction; }
    const std::vector<OptionListModel>& optionLists() const { return _lists; }
    const std::vector<NumberFieldModel>& numberFields() const { return _fields; }
    // Index of the list / field with that name, or -1.
    int FindOptionList(const std::string& name) const;
    int FindNumberField(const std::string& name) const;

    // True until saved data is applied.
    bool shouldLoadDefaultData() const { return _shouldLoadDefaultData; }
    void LoadDefaults();

    void SelectOption(size_t list, int index);
    // The text shown while it is typed.
    void OnInputChanged(size_t field, const std::string& text);
    void CompleteInput(size_t field, const std::string& text);
    void OnSlotAttached(Instruction::Link slot);

    // ---- the show block ----
    // Whether `addedChar` may be appended: the UTF-8 text stays below 20 bytes (so at most 19).
    bool ValidateDisplayCharacter(const std::string& text, int charIndex, const std::string& addedChar) const;
    void SetDisplayCharacter(const std::string& text);
    std::string displayText() const;

    // ---- projects ----
    // Adds this kind's keys to `data` (after the common fields the block writes itself).
    void WriteData(SerializableInstructionItemData& data) const;
    void ApplyData(const SerializableInstructionItemData& data);

    static constexpr size_t DISPLAY_TEXT_MAX_BYTES = 19;

    struct Impl;

private:
    BlockParameterModel(InstructionItemType type, InstructionPtr instruction, LocalizeFn localize, TipFn tip);
    std::string L(const std::string& key) const;

    InstructionItemType _type;
    InstructionPtr _instruction;
    LocalizeFn _localize;
    TipFn _tip;
    bool _shouldLoadDefaultData = true;
    std::vector<OptionListModel> _lists;
    std::vector<NumberFieldModel> _fields;
    std::unique_ptr<Impl> _impl;
};

}  // namespace program
