/*
 * Checks how a block's parameters pass between the editor's fields and option lists, the
 * instruction that will run, and the saved key and value pairs. A model reaches its starting state
 * in one of two ways: `Placed` creates it and loads the defaults, like a new block, while loading
 * tests create it and apply saved data, after which defaults no longer take effect. From there the
 * tests type numbers, select options or attach a block to a slot, then compare the visible text
 * with the instruction's own value. Both have to be looked at, because a refused entry may change
 * one and not the other.
 */
#include "program/BlockParameterModel.h"

#include <gtest/gtest.h>

#include "support/TestEnv.h"

#include "program/ActionInstructions.h"
#include "program/ControlInstructions.h"
#include "program/OperatorInstructions.h"
#include "program/SensorInstructions.h"
#include "support/LogCapture.h"

namespace {
using namespace program;
using Data = SerializableInstructionItemData;

// The cast is unchecked, so `T` must be the class that belongs to the model's kind; another one is
// undefined behaviour. The reference lives only as long as the model.
template <typename T>
T& Instr(BlockParameterModel& m) {
    return static_cast<T&>(*m.instruction());
}

// The code must be a known one, since the created model is used without a null check. Both
// callbacks may be left empty.
std::unique_ptr<BlockParameterModel> Placed(int code, BlockParameterModel::LocalizeFn l = {}, BlockParameterModel::TipFn tip = {}) {
    auto m = BlockParameterModel::Create(code, std::move(l), std::move(tip));
    m->LoadDefaults();
    return m;
}

// Stands in for a block's entry in a saved project, with the pairs added in the order given.
Data Saved(std::initializer_list<std::pair<std::string, std::string>> pairs) {
    Data d;
    for (auto& [k, v] : pairs) d.AddData(k, v);
    return d;
}

// Logging off and a fresh data directory, as in every suite.
class BlockParameterModelTest : public bbtest::LoopTest {};

TEST_F(BlockParameterModelTest, MoveSpeedEntries) {
    bbtest::LogCapture cap;
    // The angle brackets mark what went through the localizer, so a label without them would show
    // a key used directly.
    auto m = Placed(1001, [](const std::string& k) { return "<" + k + ">"; });
    auto& move = Instr<MovementInstuction>(*m);
    const size_t speed = static_cast<size_t>(m->FindNumberField("speed"));
    EXPECT_EQ(move.speed, 50);
    EXPECT_EQ(m->numberFields()[speed].text, "50");
    EXPECT_EQ(m->optionLists()[0].labels[0], "<ui.scratch_programming_view.intruction_item.move.type.go_forward>");
    struct Case {
        const char* typed;
        int speed;
        bool invalidLogged;
    };
    // The cases build on each other: a refused entry leaves the speed of the case before it. So 75
    // keeps the default 50, "abc" and -1 keep the accepted 60, and 1.5 keeps the 0. Only numbers
    // out of range are logged; text that is no whole number is dropped silently.
    const Case cases[] = {{"75", 50, true}, {"60", 60, false}, {"abc", 60, false}, {"-1", 60, true}, {"0", 0, false}, {"1.5", 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Without this, a message from an earlier case would count for the current one.
        cap.Clear();
        m->CompleteInput(speed, c.typed);
        EXPECT_EQ(move.speed, c.speed);
        // The field shows the speed in effect again, not what was typed.
        EXPECT_EQ(m->numberFields()[speed].text, std::to_string(c.speed));
        EXPECT_EQ(cap.Contains("----- Invalid Speed -----"), c.invalidLogged);
    }
}

TEST_F(BlockParameterModelTest, DefaultsPerKind) {
    struct Case {
        int code;
        const char* field;
        const char* text;
    };
    // Kinds with the same field can differ: speed starts at 50 for 1001 but at 25 for 1002 and
    // 1003.
    const Case cases[] = {{1001, "speed", "50"}, {1002, "speed", "25"}, {1003, "speed", "25"}, {1003, "time", "3"},
                          {1007, "power", "30"}, {3012, "time", "3"},   {4006, "times", "10"}, {4003, "time", "1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        auto m = Placed(c.code);
        EXPECT_EQ(m->numberFields()[static_cast<size_t>(m->FindNumberField(c.field))].text, c.text);
    }
    // The temporary model lives until the end of the full statement, so the reference into it is
    // still valid when compared.
    EXPECT_EQ(Instr<RotateAndDelayInstruction>(*Placed(1003)).time, 3);
    EXPECT_EQ(Instr<WaitTimeInstruction>(*Placed(4003)).waitTime, 1.0f);
    EXPECT_EQ(Instr<RepeatTimesInstruction>(*Placed(4006)).times, 10);
    // No defaults once saved data came.
    auto loaded = BlockParameterModel::Create(1001);
    loaded->ApplyData(Saved({{"MoveDirectionIndex", "1"}, {"MoveSpeed", "20"}}));
    // Has to be without effect here: the speed stays at the saved 20 and does not become 50.
    loaded->LoadDefaults();
    EXPECT_EQ(Instr<MovementInstuction>(*loaded).speed, 20);
    EXPECT_EQ(Instr<MovementInstuction>(*loaded).direction, 1);
}

TEST_F(BlockParameterModelTest, NeckAnglesByIndex) {
    bbtest::LogCapture cap;
    auto h = Placed(1006);
    auto& neck = Instr<NeckHorizontalInstruction>(*h);
    // The list starts in the middle, where index 4 stands for angle 0.
    EXPECT_EQ(h->optionLists()[0].selectedIndex, 4);
    EXPECT_EQ(neck.angle, 0);
    // The steps are uneven, 30 at the sides and 40 around 0, so the angle can't be computed from
    // the index by one factor.
    const int angles[] = {-130, -100, -70, -40, 0, 40, 70, 100, 130};
    for (int i = 0; i < 9; ++i) {
        h->SelectOption(0, i);
        EXPECT_EQ(neck.angle, angles[i]) << i;
    }
    h->SelectOption(0, 0);
    EXPECT_TRUE(cap.Contains("[Angle Select ]-130"));
    Data d;
    h->WriteData(d);
    // The position in the list is saved, not the angle: -130 is stored as "0". Reordering the list
    // would change the meaning of saved projects.
    EXPECT_EQ(d.GetData("NeckHorizontalAngleIndex"), "0");
    EXPECT_EQ(h->optionLists()[0].labels[0], "-130");

    auto v = Placed(1005);
    EXPECT_EQ(v->optionLists()[0].selectedIndex, 2);
    // This list is not symmetric: 0 sits at index 2, with two angles below it and four above.
    const int vAngles[] = {-15, -5, 0, 5, 15, 20, 30};
    for (int i = 0; i < 7; ++i) {
        v->SelectOption(0, i);
        EXPECT_EQ(Instr<NeckVerticalInstruction>(*v).angle, vAngles[i]) << i;
    }
}

TEST_F(BlockParameterModelTest, Q012SpeakerFileNames) {
    bbtest::LogCapture cap;
    // Answers only the language key with "en" and returns other keys unchanged, so the language
    // part of a file name can be told from the rest.
    auto l = [](const std::string& k) {
        return k == "ui.scratch_programming_view.intruction_item.speaker.language_symbol" ? std::string("en") : k;
    };
    auto m = Placed(2001, l);
    auto& sp = Instr<Q012SpeakerInstruction>(*m);
    EXPECT_EQ(sp.fileName, "dazhaohu_en0");
    struct Case {
        int type, sound;
        const char* file;
        size_t sounds;
    };
    // A file name is a stem for the type, then the language or a fixed "p", then the sound's
    // index. Types 0 to 2 use the language, as in "biaoqing_en0"; types 3 to 7 use "p", as in
    // "dongwu_p2". Type 0 comes last because the checks after the loop expect it to be selected.
    const Case cases[] = {{3, 2, "dongwu_p2", 9},  {1, 0, "biaoqing_en0", 12}, {2, 8, "dongzuo_en8", 9}, {4, 7, "jiaotong_p7", 8},
                          {5, 0, "gangqin_p0", 8}, {6, 3, "xiaotiqin_p3", 8}, {7, 8, "jiazigu_p8", 9},  {0, 4, "dazhaohu_en4", 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        m->SelectOption(0, c.type);
        EXPECT_EQ(m->optionLists()[1].selectedIndex, 0);  // a new type starts at its first sound
        EXPECT_EQ(m->optionLists()[1].labels.size(), c.sounds);
        m->SelectOption(1, c.sound);
        EXPECT_EQ(sp.fileName, c.file);
    }
    EXPECT_TRUE(cap.Contains("audioName:dazhaohu_en4"));
    // Label keys count sounds from 1, while indexes and file names count from 0.
    EXPECT_EQ(m->optionLists()[1].labels[0], "ui.scratch_programming_view.intruction_item.speaker.0.1");

    auto loaded = BlockParameterModel::Create(2001, l);
    loaded->ApplyData(Saved({{"TypeIndex", "3"}, {"SoundIndex", "2"}}));
    // Loading must not end at the first sound, though selecting a type by hand does: the saved
    // index 2 has to survive the type being set.
    EXPECT_EQ(Instr<Q012SpeakerInstruction>(*loaded).fileName, "dongwu_p2");
    Data d;
    loaded->WriteData(d);
    EXPECT_EQ(d.keys(), (std::vector<std::string>{"TypeIndex", "SoundIndex"}));
    EXPECT_EQ(d.values(), (std::vector<std::string>{"3", "2"}));
}

TEST_F(BlockParameterModelTest, LoadingSavedNumbers) {
    struct Case {
        int code;
        Data data;
        std::function<void(BlockParameterModel&)> check;
    };
    // Three outcomes appear here. A missing or unreadable number leaves the instruction's own
    // starting value, such as 10 repeats, a wait of 1 or a speed of 0. A speed out of range, like
    // 75, is refused and also leaves 0. An option index out of range is moved to the nearest end
    // instead, so 9 becomes 4 and -3 becomes 0.
    const std::vector<Case> cases = {
        {4006, Saved({{"RepeatTimes", "lots"}}), [](auto& m) { EXPECT_EQ(Instr<RepeatTimesInstruction>(m).times, 10); }},
        {4006, Saved({{"RepeatTimes", "0"}}), [](auto& m) { EXPECT_EQ(Instr<RepeatTimesInstruction>(m).times, 0); }},
        {4003, Saved({{"WaitTime", "0.25"}}), [](auto& m) {
             // 0.25 has an exact binary form, so comparing floats for equality is sound here.
             EXPECT_EQ(Instr<WaitTimeInstruction>(m).waitTime, 0.25f);
             EXPECT_EQ(m.numberFields()[0].text, "0.25");
         }},
        {4003, Saved({}), [](auto& m) { EXPECT_EQ(Instr<WaitTimeInstruction>(m).waitTime, 1.0f); }},
        {1003, Saved({{"MoveDirectionIndex", "1"}, {"MoveSpeed", "30"}, {"DelayTime", "0"}}), [](auto& m) {
             EXPECT_EQ(Instr<RotateAndDelayInstruction>(m).time, 0);  // 0 is refused: the time keeps its 0
             EXPECT_EQ(m.numberFields()[1].text, "0");
             EXPECT_EQ(Instr<RotateAndDelayInstruction>(m).speed, 30);
             EXPECT_EQ(Instr<RotateAndDelayInstruction>(m).direction, 1);
         }},
        {1001, Saved({}), [](auto& m) { EXPECT_EQ(Instr<MovementInstuction>(m).speed, 0); }},
        {1001, Saved({{"MoveSpeed", "75"}}), [](auto& m) { EXPECT_EQ(Instr<MovementInstuction>(m).speed, 0); }},
        {3012, Saved({{"RecordingTime", "x"}}), [](auto& m) { EXPECT_EQ(Instr<MicrophoneInstruction>(m).time, 0); }},
        {3012, Saved({{"RecordingTime", "45"}}), [](auto& m) { EXPECT_EQ(Instr<MicrophoneInstruction>(m).time, 45); }},
        {3006, Saved({{"DirectionIndex", "2"}}), [](auto& m) { EXPECT_EQ(Instr<GreyInstruction>(m).index, 2); }},
        {3006, Saved({{"DirectionIndex", "9"}}), [](auto& m) { EXPECT_EQ(Instr<GreyInstruction>(m).index, 4); }},
        {1001, Saved({{"MoveDirectionIndex", "-3"}}), [](auto& m) { EXPECT_EQ(Instr<MovementInstuction>(m).direction, 0); }},
        {3018, Saved({{"Character", "Hello"}}), [](auto& m) { EXPECT_EQ(Instr<ShowInstruction>(m).context, "Hello"); }},
        {5003, Saved({{"Operand1", "2.5"}, {"Operand2", ""}}), [](auto& m) {
             EXPECT_EQ(Instr<MultiplicationInstruction>(m).multiplicand, 2.5f);
             EXPECT_EQ(m.numberFields()[0].text, "2.5");
             EXPECT_EQ(Instr<MultiplicationInstruction>(m).multiplier, 0.0f);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // Created without `LoadDefaults`, so the checks see the saved data over the instruction's
        // bare starting values; that is why an empty 1001 has speed 0 and not 50.
        auto m = BlockParameterModel::Create(c.code);
        m->ApplyData(c.data);
        // Applying data switches the defaults off even when the data is empty.
        EXPECT_FALSE(m->shouldLoadDefaultData());
        c.check(*m);
    }
}

TEST_F(BlockParameterModelTest, SavedKeysAndOrder) {
    struct Case {
        int code;
        std::vector<std::string> keys;
    };
    const std::vector<Case> cases = {
        {1001, {"MoveDirectionIndex", "MoveSpeed"}},
        {1002, {"RotateDirectionIndex", "RotateSpeed"}},
        {1003, {"MoveDirectionIndex", "MoveSpeed", "DelayTime"}},
        {1005, {"NeckVerticallAngleIndex"}},
        {1007, {"Power"}},
        {2002, {"TypeIndex"}},
        {2006, {"ColorIndex"}},
        {2009, {"ColorIndex", "TypeIndex"}},
        {3005, {"DirectionIndex"}},
        {3011, {"DirectionIndex"}},
        {3012, {"RecordingTime"}},
        {3018, {"Character"}},
        {4003, {"WaitTime"}},
        {4006, {"RepeatTimes"}},
        {5004, {"Operand1", "Operand2"}},
        {1, {}},
        {4001, {}},
        {3016, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        Data d;
        // Uses a freshly placed block, so a key must be written even if the user never touched its
        // field. Kinds such as 1, 4001 and 3016 write nothing.
        Placed(c.code)->WriteData(d);
        EXPECT_EQ(d.keys(), c.keys);
    }
}

TEST_F(BlockParameterModelTest, LedAndSensorLists) {
    auto eye = Placed(2006);
    // The eye list has five colours and its keys start at 0; the wheel list below has four and
    // starts at 1. The same index therefore names different colours in the two lists.
    EXPECT_EQ(eye->optionLists()[0].labels.size(), 5u);
    EXPECT_EQ(eye->optionLists()[0].labels[0], "ui.scratch_programming_view.intruction_item.led_color.0");
    eye->SelectOption(0, 4);
    Data d;
    eye->WriteData(d);
    EXPECT_EQ(d.GetData("ColorIndex"), "4");
    EXPECT_EQ(Instr<SetEyeLEDInstruction>(*eye).led_color, 4);

    auto wheel = Placed(2009);
    EXPECT_EQ(wheel->optionLists()[0].labels.size(), 4u);
    EXPECT_EQ(wheel->optionLists()[0].labels[0], "ui.scratch_programming_view.intruction_item.led_color.1");
    EXPECT_EQ(wheel->optionLists()[1].labels[3], "ui.scratch_programming_view.intruction_item.led_type.4");

    auto grey = Placed(3006);
    // Labels count from 1 for the user, but index 2, shown as "3", is both saved and given to the
    // instruction as 2.
    EXPECT_EQ(grey->optionLists()[0].labels[2], "3");
    grey->SelectOption(0, 2);
    Data g;
    grey->WriteData(g);
    EXPECT_EQ(g.GetData("DirectionIndex"), "2");
    EXPECT_EQ(Instr<GreyInstruction>(*grey).index, 2);

    struct Count {
        int code;
        size_t options;
    };
    for (const auto& c : {Count{3005, 3}, Count{3010, 3}, Count{3011, 6}, Count{3009, 4}, Count{3015, 3}, Count{3002, 2}, Count{2003, 6}})
        EXPECT_EQ(Placed(c.code)->optionLists()[0].labels.size(), c.options) << c.code;
}

TEST_F(BlockParameterModelTest, OperatorFields) {
    auto mul = Placed(5003);
    mul->CompleteInput(0, "2.5");
    EXPECT_EQ(Instr<MultiplicationInstruction>(*mul).multiplicand, 2.5f);
    Data d;
    mul->WriteData(d);
    EXPECT_EQ(d.GetData("Operand1"), "2.5");
    // Goes through the saved data into a second model, so the test covers the full round trip and
    // not just the text in the first one.
    auto reopened = BlockParameterModel::Create(5003);
    reopened->ApplyData(d);
    EXPECT_EQ(reopened->numberFields()[0].text, "2.5");
    EXPECT_EQ(Instr<MultiplicationInstruction>(*reopened).multiplicand, 2.5f);

    auto add = Placed(5001);
    add->CompleteInput(1, "7");
    EXPECT_EQ(Instr<AdditionInstruction>(*add).addend, 7.0f);
    EXPECT_EQ(Instr<AdditionInstruction>(*add).augend, 0.0f);
    add->CompleteInput(0, "3");
    // A block dropped into the first slot takes the place of the typed 3: the text is emptied and
    // the value goes back to 0. The second operand keeps its 7.
    add->OnSlotAttached(Instruction::Link::Operand1);
    EXPECT_EQ(add->numberFields()[0].text, "");
    EXPECT_EQ(Instr<AdditionInstruction>(*add).augend, 0.0f);
    EXPECT_EQ(Instr<AdditionInstruction>(*add).addend, 7.0f);
}

TEST_F(BlockParameterModelTest, ZeroDivisorIsRefusedWithATip) {
    // Declared before the model, because the tip callback holds a reference to it and must not
    // outlive it.
    std::vector<std::string> tips;
    auto div = Placed(5004, [](const std::string& k) { return k == "除数不能为0！" ? std::string("no zero") : k; },
                      [&tips](const std::string& t) { tips.push_back(t); });
    div->CompleteInput(1, "4");
    // A zero empties the field and shows one tip, already localized, but the instruction keeps the
    // last accepted divisor, 4.
    div->CompleteInput(1, "0");
    EXPECT_EQ(tips, std::vector<std::string>{"no zero"});
    EXPECT_EQ(div->numberFields()[1].text, "");
    EXPECT_EQ(Instr<DivisionInstruction>(*div).divisor, 4.0f);
    div->CompleteInput(1, "8");
    EXPECT_EQ(Instr<DivisionInstruction>(*div).divisor, 8.0f);
    div->OnSlotAttached(Instruction::Link::Operand2);
    EXPECT_EQ(div->numberFields()[1].text, "");
    EXPECT_EQ(tips.size(), 1u);  // dropping a block into the slot is no zero entry
}

TEST_F(BlockParameterModelTest, DisplayTextLimit) {
    auto show = Placed(3018);
    std::string text;
    int accepted = 0;
    // Only accepted characters are appended, so after the first refusal the text stops growing and
    // the remaining attempts are refused as well.
    for (int i = 0; i < 25; ++i)
        if (show->ValidateDisplayCharacter(text, static_cast<int>(text.size()), "a")) {
            text += "a";
            ++accepted;
        }
    EXPECT_EQ(accepted, 19);
    text.clear();
    accepted = 0;
    // Three bytes per character in UTF-8. Both counts fit a limit of 19 bytes: nineteen times "a",
    // or six of these at 18 bytes, where a seventh would make 21. The position passed is counted
    // in characters here, not in bytes.
    for (int i = 0; i < 10; ++i)
        if (show->ValidateDisplayCharacter(text, i, "\xE4\xBD\xA0")) {
            text += "\xE4\xBD\xA0";
            ++accepted;
        }
    EXPECT_EQ(accepted, 6);
    show->SetDisplayCharacter("hi");
    EXPECT_EQ(Instr<ShowInstruction>(*show).context, "hi");
    // An attached block replaces the typed text, so the instruction must not keep "hi".
    show->OnSlotAttached(Instruction::Link::Operand1);
    EXPECT_EQ(Instr<ShowInstruction>(*show).context, "");
}

TEST_F(BlockParameterModelTest, ModelsForEveryKind) {
    // All fifty codes of the catalogue, listed by hand; a new kind has to be added here too.
    const int codes[] = {1,    1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 2001, 2002, 2003, 2004, 2005, 2006, 2007, 2008,
                         2009, 3001, 3002, 3003, 3004, 3005, 3006, 3007, 3008, 3009, 3010, 3011, 3012, 3013, 3014, 3015, 3016,
                         3017, 3018, 4001, 4002, 4003, 4004, 4005, 4006, 4007, 5001, 5002, 5003, 5004, 5005, 5006, 5007};
    for (int c : codes) {
        auto m = BlockParameterModel::Create(c);
        ASSERT_TRUE(m) << c;
        // Asks the instruction for its kind, which would show a model that was built over the
        // wrong class.
        EXPECT_EQ(static_cast<int>(m->instruction()->ItemType()), c);
    }
    EXPECT_FALSE(BlockParameterModel::Create(9));
}

}  // namespace
