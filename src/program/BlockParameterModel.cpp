/*
 * Turns a block kind's parameter rules into option lists and number fields, and carries what is
 * chosen or typed there into the block's instruction. Create picks the rules through the catalogue
 * and binds each list or field to a member of that one instruction. After that, defaults, user
 * input and saved data alike go through SelectOption and CompleteInput, so clamping, range checks
 * and text refreshes happen in one place. WriteData and ApplyData walk the same recorded order and
 * use the same keys, so changing a key or the order of options changes how saved programs read.
 */
#include "program/BlockParameterModel.h"

#include <limits>

#include "program/ActionInstructions.h"
#include "program/BlockKindCatalogue.h"
#include "program/ControlInstructions.h"
#include "program/InstructionFactory.h"
#include "program/OperatorInstructions.h"
#include "program/SensorInstructions.h"
#include "shell/DebugUtil.h"
#include "shell/NumberText.h"

namespace program {

using shell::DebugUtil;
using shell::NumberText;

namespace {
// The spelling differs between the two prefixes, intruction_item here and instruction_item for the
// sensors. Both are parts of lookup keys, so changing a letter changes the key handed to the
// localizer.
const std::string kItem = "ui.scratch_programming_view.intruction_item.";
const std::string kSensorItem = "ui.scratch_programming_view.instruction_item.";
// Built from kItem at start-up, so it has to stay below it: within one source file such constants
// are initialised from top to bottom.
const std::string kSpeakerPrefix = kItem + "speaker.";
const char* kLanguageSymbolKey = "ui.scratch_programming_view.intruction_item.speaker.language_symbol";
// The message text itself serves as the key; without a localizer L returns it unchanged and it is
// shown as it stands.
const char* kZeroDivisorKey = "除数不能为0！";

// Sounds of the Q012 speaker by type: label count and file name prefix (types 0..2 add the
// language symbol).
struct SoundType {
    // Labels are numbered 1 to count, while the file names use 0 to count - 1.
    int count;
    const char* prefix;
    bool withLanguage;
};
// The row number is the sound type, which is also the saved TypeIndex and part of the label keys,
// so rows cannot be reordered or removed without changing what saved blocks play.
const SoundType kSoundTypes[] = {
    {5, "dazhaohu_", true},  {12, "biaoqing_", true}, {9, "dongzuo_", true},  {9, "dongwu_p", false},
    {8, "jiaotong_p", false}, {8, "gangqin_p", false}, {8, "xiaotiqin_p", false}, {9, "jiazigu_p", false},
};
// Must equal the number of rows in kSoundTypes, because the type list is built from it and the
// type is checked against it before the table is indexed.
constexpr int kSoundTypeCount = 8;

// Values for lists whose option value is its position: Identity(3) gives 0, 1, 2, and 0 gives an
// empty list.
std::vector<int32_t> Identity(int n) {
    std::vector<int32_t> v;
    for (int i = 0; i < n; ++i) v.push_back(i);
    return v;
}
}  // namespace

// The private half of the model: how each public list or field acts on the instruction. lists[i]
// belongs to _lists[i] and fields[i] to _fields[i], so both sides must grow together.
struct BlockParameterModel::Impl {
    // CheckedInt refuses numbers outside its range and Decimal takes any readable number; both
    // then show the instruction's value. Operand keeps the typed text and counts unreadable text
    // as 0, and Divisor also refuses zero.
    enum class FieldKind { CheckedInt, Decimal, Operand, Divisor };
    struct ListRule {
        // Receives the option's value, not its index; for the neck angles these differ.
        std::function<void(int32_t value)> apply;
        const char* log = nullptr;  // composite format with the value, or none
        int defaultIndex = -1;      // selected while loading defaults (-1: none)
    };
    // An integer field is read and written as int32_t only: a float holds integers exactly only
    // up to 2^24, and converting a rounded-up 2^31 back is undefined.
    struct FieldRule {
        // Decides which of the two pointers below is used; the other stays null and must not be
        // followed.
        FieldKind kind = FieldKind::CheckedInt;
        int32_t* intField = nullptr;   // CheckedInt
        float* floatField = nullptr;   // the other kinds
        const char* invalidLog = nullptr;  // logged for an integer outside the range
        std::optional<int32_t> intDefault;
        std::optional<float> floatDefault;
        int32_t intFallback = 0;     // what an unreadable saved integer reads as
        float floatFallback = 0;     // what an unreadable saved decimal reads as
    };
    // Points into lists or fields by index rather than by address, since both vectors may move
    // their elements while Create is still adding to them.
    struct Entry {
        bool isList;
        size_t index;
    };
    std::vector<ListRule> lists;
    std::vector<FieldRule> fields;
    std::vector<Entry> order;  // key order when saving and loading
    bool speaker = false;
    bool show = false;
};

BlockParameterModel::BlockParameterModel(InstructionItemType type, InstructionPtr instruction, LocalizeFn localize, TipFn tip)
    : _type(type), _instruction(std::move(instruction)), _localize(std::move(localize)), _tip(std::move(tip)), _impl(std::make_unique<Impl>()) {}

// Defined here, where Impl is complete, because the unique_ptr needs the full type to delete it.
BlockParameterModel::~BlockParameterModel() = default;

// Without a localizer the key itself becomes the text, so labels are never missing, just
// untranslated.
std::string BlockParameterModel::L(const std::string& key) const { return _localize ? _localize(key) : key; }

// Makes a fresh instruction for the code and binds a model to it; the result is nullptr when the
// factory yields no instruction.
std::unique_ptr<BlockParameterModel> BlockParameterModel::Create(int32_t code, LocalizeFn localize, TipFn tip) {
    InstructionPtr instruction = InstructionFactory::Create(code);
    if (!instruction) return nullptr;
    return Create(code, std::move(instruction), std::move(localize), std::move(tip));
}

// Binds a model to an existing instruction. The setters made here hold raw pointers into that
// instruction, which stay valid because the model keeps its own InstructionPtr to it.
std::unique_ptr<BlockParameterModel> BlockParameterModel::Create(int32_t code, InstructionPtr instruction, LocalizeFn localize,
                                                                 TipFn tip) {
    const BlockKind* kind = BlockKindCatalogue::Find(code);
    // The casts below are unchecked and rely on this test: the rule set comes from the code, so
    // the instruction must be of the same kind or a cast would reach into the wrong class.
    if (!kind || !instruction || instruction->ItemType() != kind->type) return nullptr;
    const auto type = kind->type;
    std::unique_ptr<BlockParameterModel> m(new BlockParameterModel(type, instruction, std::move(localize), std::move(tip)));
    Impl& impl = *m->_impl;
    Instruction* raw = instruction.get();

    // Appends the visible list, its rule and its place in the save order in one step, which keeps
    // the parallel vectors aligned. The list starts at index 0 without calling apply, so the
    // instruction is untouched until an option is selected.
    auto addList = [&](std::string name, std::string key, std::vector<std::string> labels, std::vector<int32_t> values,
                       std::function<void(int32_t)> apply, const char* log, int defaultIndex = -1) {
        m->_lists.push_back({std::move(name), std::move(key), std::move(labels), std::move(values), 0});
        impl.lists.push_back({std::move(apply), log, defaultIndex});
        impl.order.push_back({true, m->_lists.size() - 1});
    };
    auto addField = [&](std::string name, std::string key, NumberFieldModel::Mode mode, std::optional<IntRange> range,
                        Impl::FieldRule rule) {
        m->_fields.push_back({std::move(name), std::move(key), mode, range, ""});
        impl.fields.push_back(std::move(rule));
        impl.order.push_back({false, m->_fields.size() - 1});
    };
    // def is what a new block starts with, fallback what an unreadable saved number becomes. They
    // are separate: speed has default 50 on the move block but fallback 0.
    auto intField = [&](std::string name, std::string key, IntRange range, int32_t* field, std::optional<int32_t> def,
                        const char* invalidLog, int32_t fallback = 0) {
        Impl::FieldRule r;
        r.kind = Impl::FieldKind::CheckedInt;
        r.intField = field;
        r.invalidLog = invalidLog;
        r.intDefault = def;
        r.intFallback = fallback;
        addField(std::move(name), std::move(key), NumberFieldModel::Mode::Integer, range, std::move(r));
    };
    // Joins prefix and number for count labels from the given start: from 1 with count 6 asks for
    // the keys ending in 1 to 6.
    auto labels = [&](const std::string& prefix, int from, int count) {
        std::vector<std::string> out;
        for (int i = 0; i < count; ++i) out.push_back(m->L(prefix + std::to_string(from + i)));
        return out;
    };
    auto keys = [&](std::initializer_list<const char*> ks, const std::string& prefix) {
        std::vector<std::string> out;
        for (const char* k : ks) out.push_back(m->L(prefix + k));
        return out;
    };
    // The returned function copies the pointer, not the lambda's parameter by reference, so it
    // remains usable after Create returns.
    auto setter = [](int32_t* field) { return [field](int32_t v) { *field = v; }; };
    const IntRange speedRange(0, 60);

    switch (kind->parameters) {
        case BlockParameters::MoveDirectionSpeed: {
            auto* i = static_cast<MovementInstuction*>(raw);
            addList("direction", "MoveDirectionIndex", keys({"go_forward", "go_backward"}, kItem + "move.type."), {0, 1},
                    setter(&i->direction), nullptr);
            intField("speed", "MoveSpeed", speedRange, &i->speed, 50, "----- Invalid Speed -----");
            break;
        }
        case BlockParameters::RotateDirectionSpeed: {
            auto* i = static_cast<RotateInstruction*>(raw);
            addList("direction", "RotateDirectionIndex", keys({"turn_left", "turn_right"}, kItem + "move.type."), {0, 1},
                    setter(&i->direction), "[Move Select ]{0}");
            intField("speed", "RotateSpeed", speedRange, &i->speed, 25, "----- Invalid Speed -----");
            break;
        }
        case BlockParameters::RotateDirectionSpeedTime: {
            auto* i = static_cast<RotateAndDelayInstruction*>(raw);
            // Option numbers carry no shared meaning between kinds: 0 is labelled clock_wise here
            // but turn_left in the plain rotate block.
            addList("direction", "MoveDirectionIndex", keys({"clock_wise", "counter_clock_wise"}, kItem + "move.type."), {0, 1},
                    setter(&i->direction), "[Move Select ]{0}");
            intField("speed", "MoveSpeed", speedRange, &i->speed, 25, "----- Invalid Speed -----");
            intField("time", "DelayTime", IntRange(1, 3600), &i->time, 3, "----- Invalid Time -----");
            break;
        }
        case BlockParameters::NeckVerticalAngle: {
            auto* i = static_cast<NeckVerticalInstruction*>(raw);
            const std::vector<int32_t> angles = {-15, -5, 0, 5, 15, 20, 30};
            std::vector<std::string> texts;
            for (int a : angles) texts.push_back(std::to_string(a));
            // Default index 2 is the angle 0. The index is what gets saved, so 15 degrees is
            // stored as 4, and a new angle inserted in the middle would shift the saved ones.
            addList("angle", "NeckVerticallAngleIndex", texts, angles, setter(&i->angle), "[Angle Select ]{0}", 2);
            break;
        }
        case BlockParameters::NeckHorizontalAngle: {
            auto* i = static_cast<NeckHorizontalInstruction*>(raw);
            const std::vector<int32_t> angles = {-130, -100, -70, -40, 0, 40, 70, 100, 130};
            std::vector<std::string> texts;
            for (int a : angles) texts.push_back(std::to_string(a));
            // Default index 4 is the middle entry, angle 0.
            addList("angle", "NeckHorizontalAngleIndex", texts, angles, setter(&i->angle), "[Angle Select ]{0}", 4);
            break;
        }
        case BlockParameters::SuctionPower: {
            auto* i = static_cast<AspirationStartInstruction*>(raw);
            intField("power", "Power", IntRange(0, 100), &i->power, 30, "----- Invalid Power -----");
            break;
        }
        case BlockParameters::AnimalSound:
            addList("sound", "TypeIndex", labels(kItem + "speaker_animal.", 1, 6), Identity(6),
                    setter(&static_cast<SpeakerAnimalInstruction*>(raw)->voiceType), "[type Select ]{0}");
            break;
        case BlockParameters::InstrumentSound:
            addList("sound", "TypeIndex", labels(kItem + "speaker_instrument.", 1, 6), Identity(6),
                    setter(&static_cast<SpeakerInstrumentInstruction*>(raw)->voiceType), "[type Select ]{0}");
            break;
        case BlockParameters::IntroductionSound:
            addList("sound", "TypeIndex", labels(kItem + "speaker_introduction.", 1, 6), Identity(6),
                    setter(&static_cast<SpeakerIntroductionInstruction*>(raw)->voiceType), "[type Select ]{0}");
            break;
        case BlockParameters::EyeColor:
            // Eye colours are labelled from led_color.0, the other LEDs from led_color.1, so the
            // value 0 stands for a different label in each.
            addList("color", "ColorIndex", labels(kItem + "led_color.", 0, 5), Identity(5),
                    setter(&static_cast<SetEyeLEDInstruction*>(raw)->led_color), "[color Select ]{0}");
            break;
        // Three instruction classes share this rule set, so the kind decides which class the
        // pointers are taken from. The last branch takes whatever remains as the wheel LED;
        // another kind given this rule set needs its own branch.
        case BlockParameters::LedColorAndType: {
            int32_t* color = nullptr;
            int32_t* ledType = nullptr;
            if (type == InstructionItemType::SetNeckLedInstructionItem) {
                color = &static_cast<SetNeckLEDInstruction*>(raw)->led_color;
                ledType = &static_cast<SetNeckLEDInstruction*>(raw)->led_type;
            } else if (type == InstructionItemType::SetBottomLedInstructionItem) {
                color = &static_cast<SetBottomLEDInstruction*>(raw)->led_color;
                ledType = &static_cast<SetBottomLEDInstruction*>(raw)->led_type;
            } else {
                color = &static_cast<SetWheelLEDInstruction*>(raw)->led_color;
                ledType = &static_cast<SetWheelLEDInstruction*>(raw)->led_type;
            }
            addList("color", "ColorIndex", labels(kItem + "led_color.", 1, 4), Identity(4), setter(color), "[color Select ]{0}");
            addList("type", "TypeIndex", labels(kItem + "led_type.", 1, 4), Identity(4), setter(ledType), "[type Select ]{0}");
            break;
        }
        // Two kinds share this rule set; anything other than ObstackesInstructionItem is cast to
        // ObstaclesDistanceInstruction.
        case BlockParameters::AheadOrBehind: {
            int32_t* direction = type == InstructionItemType::ObstackesInstructionItem
                                     ? &static_cast<ObstaclesInstruction*>(raw)->direction
                                     : &static_cast<ObstaclesDistanceInstruction*>(raw)->direction;
            addList("direction", "DirectionIndex",
                    keys({"obstacles_direction_ahead", "obstacles_direction_behind"}, kSensorItem), {0, 1},
                    setter(direction), "[direction Select ]{0}");
            break;
        }
        case BlockParameters::ColliderDirection:
            addList("direction", "DirectionIndex",
                    keys({"collider_direction_left_ahead", "collider_direction_right_ahead", "collider_direction_ahead"}, kSensorItem),
                    Identity(3), setter(&static_cast<ColliderInstruction*>(raw)->direction), "[direction Select ]{0}");
            break;
        case BlockParameters::DanglingDirection:
            addList("direction", "DirectionIndex", keys({"danling_left", "danling_right", "danling_full"}, kSensorItem),
                    Identity(3), setter(&static_cast<DanlingInstruction*>(raw)->direction), "[direction Select ]{0}");
            break;
        case BlockParameters::Q12DanglingDirection:
            addList("direction", "DirectionIndex",
                    keys({"q12_danling_back_left", "q12_danling_back_center", "q12_danling_back_right", "q12_danling_forward_left",
                          "q12_danling_forward_right", "q12_danling_full"},
                         kSensorItem),
                    Identity(6), setter(&static_cast<Q12DanlingInstruction*>(raw)->direction), "[direction Select ]{0}");
            break;
        case BlockParameters::GreySensor:
            addList("direction", "DirectionIndex", {"1", "2", "3", "4", "5"}, Identity(5),
                    setter(&static_cast<GreyInstruction*>(raw)->index), "[direction Select ]{0}");
            break;
        case BlockParameters::GyroDirection:
            addList("direction", "DirectionIndex", keys({"gyro_down", "gyro_up", "gyro_left", "gyro_right"}, kSensorItem),
                    Identity(4), setter(&static_cast<GyroInstruction*>(raw)->direction), "[direction Select ]{0}");
            break;
        case BlockParameters::TouchDirection:
            addList("direction", "DirectionIndex", keys({"feel_touch_head", "feel_touch_forward", "feel_touch_backward"}, kSensorItem),
                    Identity(3), setter(&static_cast<Q0FeelTouchInstruction*>(raw)->direction), "[direction Select ]{0}");
            break;
        case BlockParameters::RecordingTime:
            intField("time", "RecordingTime", IntRange(1, 60), &static_cast<MicrophoneInstruction*>(raw)->time, 3,
                     "----- Invalid Speed -----");
            break;
        // No message is given for a refused number, so a negative count just puts the old one
        // back. An unreadable saved count becomes 10, the same as the default, rather than 0.
        case BlockParameters::RepeatTimes:
            intField("times", "RepeatTimes", IntRange(0, std::numeric_limits<int32_t>::max()),
                     &static_cast<RepeatTimesInstruction*>(raw)->times, 10, nullptr, 10);
            break;
        case BlockParameters::WaitTime: {
            auto* i = static_cast<WaitTimeInstruction*>(raw);
            Impl::FieldRule r;
            r.kind = Impl::FieldKind::Decimal;
            r.floatField = &i->waitTime;
            r.floatDefault = 1;
            r.floatFallback = 1;
            // Passes no range: Decimal fields accept any number that can be read.
            addField("time", "WaitTime", NumberFieldModel::Mode::Decimal, std::nullopt, std::move(r));
            break;
        }
        // The text lives directly in the ShowInstruction, so there is no list or field; the show
        // flag makes the display text methods and saving act on it.
        case BlockParameters::DisplayText:
            impl.show = true;
            break;
        case BlockParameters::SoundTypeAndName: {
            impl.speaker = true;
            auto* i = static_cast<Q012SpeakerInstruction*>(raw);
            // The callbacks outlive this function, so they take the model's plain address; a
            // reference to the local m would dangle once Create returns. The model owns the
            // callbacks, so the address lasts as long as they do.
            BlockParameterModel* model = m.get();
            addList("type", "TypeIndex", labels(kSpeakerPrefix, 0, kSoundTypeCount), Identity(kSoundTypeCount),
                    [model](int32_t t) {
                        // Another type: its sounds, the first one chosen.
                        const int type = t < 0 || t >= kSoundTypeCount ? 0 : t;
                        auto& sound = model->_lists[1];
                        sound.labels.clear();
                        for (int n = 1; n <= kSoundTypes[type].count; ++n)
                            sound.labels.push_back(model->L(kSpeakerPrefix + std::to_string(type) + "." + std::to_string(n)));
                        // The values must be replaced before the selection below, since
                        // SelectOption ignores a list without values and clamps to their number.
                        sound.values = Identity(kSoundTypes[type].count);
                        model->SelectOption(1, 0);
                    },
                    nullptr);
            // Starts empty and is filled by the type callback. It must be the second list, because
            // the callbacks address type and sound as lists 0 and 1.
            addList("sound", "SoundIndex", {}, {},
                    [model, i](int32_t index) {
                        // Reads the type from the first list, so that list's index has to be
                        // current before a sound is selected.
                        const int type = model->_lists[0].selectedIndex;
                        const SoundType& st = kSoundTypes[type];
                        std::string name = st.prefix;
                        // The language symbol is looked up when the sound is chosen and becomes
                        // part of the stored name. Type 0, sound 2 gives dazhaohu_, the symbol,
                        // then 2; type 3, sound 0 gives dongwu_p0.
                        if (st.withLanguage) name += model->L(kLanguageSymbolKey);
                        name += std::to_string(index);
                        i->fileName = name;
                        DebugUtil::MyLog("audioName:{0}", name);
                    },
                    nullptr);
            // Templates and placed blocks alike start with type 0, sound 0 and that file name.
            m->SelectOption(0, 0);
            m->SelectOption(1, 0);
            break;
        }
        case BlockParameters::Operands:
        case BlockParameters::OperandsWithDivisor: {
            // Gives pointers to the two float operands, so one case can serve all the operator and
            // comparison classes.
            const auto [first, second] = OperandFields(*raw);
            auto operand = [&](std::string name, std::string key, float* f, bool divisor) {
                Impl::FieldRule r;
                r.kind = divisor ? Impl::FieldKind::Divisor : Impl::FieldKind::Operand;
                r.floatField = f;
                addField(std::move(name), std::move(key), NumberFieldModel::Mode::Decimal, std::nullopt, std::move(r));
            };
            operand("operand1", "Operand1", first, false);
            operand("operand2", "Operand2", second, kind->parameters == BlockParameters::OperandsWithDivisor);
            break;
        }
        // These blocks still get a model, but it has no lists or fields and saves nothing.
        case BlockParameters::None:
            break;
    }
    return m;
}

// Returns the position for SelectOption, or -1 for an unknown name; turned into size_t, -1 is past
// the end of any list and is ignored there.
int BlockParameterModel::FindOptionList(const std::string& name) const {
    for (size_t i = 0; i < _lists.size(); ++i)
        if (_lists[i].name == name) return static_cast<int>(i);
    return -1;
}

int BlockParameterModel::FindNumberField(const std::string& name) const {
    for (size_t i = 0; i < _fields.size(); ++i)
        if (_fields[i].name == name) return static_cast<int>(i);
    return -1;
}

// Runs at most once, and not at all after ApplyData, so defaults cannot overwrite loaded values.
// Lists without a default index are left as they are.
void BlockParameterModel::LoadDefaults() {
    if (!_shouldLoadDefaultData) return;
    _shouldLoadDefaultData = false;
    for (size_t i = 0; i < _fields.size(); ++i) {
        const auto& r = _impl->fields[i];
        // Goes through CompleteInput so that the instruction and the shown text are set together.
        if (r.intDefault) CompleteInput(i, NumberText::IntText(*r.intDefault));
        if (r.floatDefault) CompleteInput(i, NumberText::FloatText(*r.floatDefault));
    }
    for (size_t i = 0; i < _lists.size(); ++i)
        if (_impl->lists[i].defaultIndex >= 0) SelectOption(i, _impl->lists[i].defaultIndex);
}

// Stores the chosen index and hands the matching value to the list's rule. In a list of five,
// index 9 selects 4 and -3 selects 0; an unknown or empty list changes nothing.
void BlockParameterModel::SelectOption(size_t list, int index) {
    if (list >= _lists.size()) return;
    auto& l = _lists[list];
    if (l.values.empty()) return;
    // A saved index outside the list selects the nearest option, as the list itself would.
    if (index < 0) index = 0;
    if (index >= static_cast<int>(l.values.size())) index = static_cast<int>(l.values.size()) - 1;
    // Set before apply runs, because choosing a speaker type at once selects a sound, and that
    // callback reads this index.
    l.selectedIndex = index;
    const int32_t value = l.values[static_cast<size_t>(index)];
    const auto& rule = _impl->lists[list];
    if (rule.apply) rule.apply(value);
    if (rule.log) DebugUtil::MyLog(rule.log, value);
}

// Follows the typing without checking it; the instruction changes when CompleteInput is called.
void BlockParameterModel::OnInputChanged(size_t field, const std::string& text) {
    if (field < _fields.size()) _fields[field].text = text;
}

// Ends an edit: reads the text, updates the instruction if the field's kind allows it, and settles
// what the field shows.
void BlockParameterModel::CompleteInput(size_t field, const std::string& text) {
    if (field >= _fields.size()) return;
    auto& f = _fields[field];
    const auto& r = _impl->fields[field];
    switch (r.kind) {
        case Impl::FieldKind::CheckedInt: {
            // With speed 50 and the range 0 to 60, typing 75 logs the message and the field
            // returns to 50. Unreadable text also returns to 50, but without a message. A field
            // with no range would refuse every number.
            if (auto v = NumberText::ReadInt(text)) {
                if (f.range && f.range->IsValueInRange(*v))
                    *r.intField = *v;
                else if (r.invalidLog)
                    DebugUtil::MyLog(r.invalidLog);
            }
            f.text = NumberText::IntText(*r.intField);
            break;
        }
        case Impl::FieldKind::Decimal:
            if (auto v = NumberText::ReadFloat(text)) *r.floatField = *v;
            f.text = NumberText::FloatText(*r.floatField);
            break;
        case Impl::FieldKind::Operand:
            // Shows the text as typed instead of reformatting it; it is also what WriteData saves.
            f.text = text;
            *r.floatField = NumberText::ReadFloat(text).value_or(0.0f);
            break;
        case Impl::FieldKind::Divisor: {
            const float v = NumberText::ReadFloat(text).value_or(0.0f);
            if (v != 0.0f) {
                f.text = text;
                *r.floatField = v;
            } else {
                f.text.clear();  // the divisor keeps its previous value
                if (_tip) _tip(L(kZeroDivisorKey));
            }
            break;
        }
    }
}

// Clears the typed value when another block is plugged into an operand slot. An operand becomes 0
// with empty text, while a divisor loses its text but keeps its number, so it never turns into
// zero.
void BlockParameterModel::OnSlotAttached(Instruction::Link slot) {
    if (_impl->show && slot == Instruction::Link::Operand1) {
        SetDisplayCharacter("");
        return;
    }
    // Other slots map to SIZE_MAX, which fails the bounds check below, as does an operand slot on
    // a block with too few fields.
    const size_t field = slot == Instruction::Link::Operand1 ? 0 : slot == Instruction::Link::Operand2 ? 1 : SIZE_MAX;
    if (field >= _fields.size()) return;
    const auto& r = _impl->fields[field];
    if (r.kind == Impl::FieldKind::Divisor) {
        _fields[field].text.clear();  // the plugged block gives the value; no zero-divisor tip
        return;
    }
    if (r.kind == Impl::FieldKind::Operand) CompleteInput(field, "");
}

// Tells whether the added text still fits, without changing anything. The limit counts bytes, so a
// character encoded in several bytes uses up several; charIndex is just logged.
bool BlockParameterModel::ValidateDisplayCharacter(const std::string& text, int charIndex, const std::string& addedChar) const {
    DebugUtil::MyLog("[OnValidateDisplayCharacter][{0}][{1}][{2}]", text, charIndex, addedChar);
    return text.size() + addedChar.size() <= DISPLAY_TEXT_MAX_BYTES;
}

void BlockParameterModel::SetDisplayCharacter(const std::string& text) {
    if (!_impl->show) return;
    static_cast<ShowInstruction*>(_instruction.get())->context = text;
    DebugUtil::MyLog("[Display character:{0}]", text);
}

std::string BlockParameterModel::displayText() const {
    return _impl->show ? static_cast<ShowInstruction*>(_instruction.get())->context : std::string();
}

// Saves lists as the selected index and checked or decimal numbers from the instruction, so
// unfinished typing in those fields is not stored.
void BlockParameterModel::WriteData(SerializableInstructionItemData& data) const {
    for (const auto& e : _impl->order) {
        if (e.isList) {
            data.AddData(_lists[e.index].key, NumberText::IntText(_lists[e.index].selectedIndex));
            continue;
        }
        const auto& r = _impl->fields[e.index];
        switch (r.kind) {
            case Impl::FieldKind::CheckedInt:
                data.AddData(_fields[e.index].key, NumberText::IntText(*r.intField));
                break;
            case Impl::FieldKind::Decimal:
                data.AddData(_fields[e.index].key, NumberText::FloatText(*r.floatField));
                break;
            case Impl::FieldKind::Operand:
            case Impl::FieldKind::Divisor:
                // Operands are saved as text, which keeps an emptied field empty instead of
                // writing the number still held by the instruction.
                data.AddData(_fields[e.index].key, _fields[e.index].text);
                break;
        }
    }
    if (_impl->show) data.AddData("Character", displayText());
}

// Restores a saved block in recorded order. For the speaker the type must come before the sound:
// selecting a type rebuilds the sounds and resets the choice to the first one.
void BlockParameterModel::ApplyData(const SerializableInstructionItemData& data) {
    _shouldLoadDefaultData = false;
    for (const auto& e : _impl->order) {
        if (e.isList) {
            const auto stored = data.GetData(_lists[e.index].key);
            // A missing or unreadable index selects the first option.
            SelectOption(e.index, NumberText::ReadInt(stored.value_or("")).value_or(0));
            continue;
        }
        const auto& r = _impl->fields[e.index];
        const std::string stored = data.GetData(_fields[e.index].key).value_or("");
        switch (r.kind) {
            case Impl::FieldKind::CheckedInt: {
                // The fallback is range-checked too. An unreadable DelayTime reads as 0, which
                // lies below its minimum of 1, so the instruction keeps the time it had.
                const int32_t v = NumberText::ReadInt(stored).value_or(r.intFallback);
                CompleteInput(e.index, NumberText::IntText(v));
                break;
            }
            case Impl::FieldKind::Decimal:
                CompleteInput(e.index, NumberText::FloatText(NumberText::ReadFloat(stored).value_or(r.floatFallback)));
                break;
            case Impl::FieldKind::Operand:
            case Impl::FieldKind::Divisor:
                // Unreadable text is skipped, leaving the operand as it was; passing it on would
                // set an operand to 0 or raise the zero-divisor tip while loading.
                if (NumberText::ReadFloat(stored)) CompleteInput(e.index, stored);
                break;
        }
    }
    if (_impl->show) SetDisplayCharacter(data.GetData("Character").value_or(""));
}

}  // namespace program
