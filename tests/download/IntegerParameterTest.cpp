// Integer fields of the parameter models keep their exact value from the keypad to the saved
// project and into the compiled records, at both ends of their ranges.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "download/ScratchDownloadController.h"
#include "download/TreeBuilders.h"
#include "platform/engine/scene/GameObject.h"
#include "program/BlockParameterModel.h"
#include "support/TestEnv.h"

namespace {
using namespace bbtest::tree;
using download::ScratchDownloadCommand;
using download::ScratchDownloadController;
using program::BlockParameterModel;
using program::SerializableInstructionItemData;

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int kCalc = 21, kLess = 60;

// Parameter n (1..4) of a record, decoded from its bytes: type byte, then a little-endian float.
float Parameter(const ScratchDownloadCommand& c, int n) {
    const int offset = 11 + 5 * (n - 1);
    uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) bits |= static_cast<uint32_t>(c.Bytes()[offset + i]) << (8 * i);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

class IntegerParameterTest : public bbtest::LoopTest {
protected:
    void SetUp() override {
        LoopTest::SetUp();
        controller = engine::GameObject::Create("download")->AddComponent<ScratchDownloadController>();
    }
    // The block records of a program holding `block` and then a stop block.
    std::vector<ScratchDownloadCommand> Compile(const program::InstructionPtr& block) {
        const auto& list = controller->GetScratchDownloadCommandList("ints", Program({block, StopMove()}).get());
        return {list.begin() + 2, list.end() - 1};
    }
    ScratchDownloadController* controller = nullptr;
};

struct Field {
    int code;
    const char* name;  // the number field
    int32_t min, max;
    int record;     // the block record that carries it
    int parameter;  // and its parameter
};

const Field kFields[] = {
    {1001, "speed", 0, 60, 0, 2},     {1002, "speed", 0, 60, 0, 2},       {1003, "speed", 0, 60, 0, 2},
    {1003, "time", 1, 3600, 0, 3},    {1007, "power", 0, 100, 0, 1},      {3012, "time", 1, 60, 0, 1},
    {4006, "times", 0, kMax, 1, 2},  // the loop's "counter < times" record
};

TEST_F(IntegerParameterTest, RangeEndsReachTheRecordsExactly) {
    for (const Field& f : kFields) {
        for (int32_t value : {f.min, f.max}) {
            SCOPED_TRACE(std::string(f.name) + " of " + std::to_string(f.code) + " = " + std::to_string(value));
            auto model = BlockParameterModel::Create(f.code);
            model->LoadDefaults();
            const int field = model->FindNumberField(f.name);
            ASSERT_GE(field, 0);
            model->CompleteInput(static_cast<size_t>(field), std::to_string(value));
            EXPECT_EQ(model->numberFields()[static_cast<size_t>(field)].text, std::to_string(value));

            // Saved and opened again: the same number.
            SerializableInstructionItemData data;
            model->WriteData(data);
            EXPECT_EQ(data.GetData(model->numberFields()[static_cast<size_t>(field)].key).value_or(""), std::to_string(value));
            auto opened = BlockParameterModel::Create(f.code);
            opened->ApplyData(data);
            EXPECT_EQ(opened->numberFields()[static_cast<size_t>(field)].text, std::to_string(value));

            // Compiled: the record carries the value (as the record's float), and the block is there.
            // A loop that runs no time is left out, with the rest of its chain.
            opened->instruction()->loopInstruction = Rotate();
            const auto records = Compile(opened->instruction());
            if (f.code == 4006 && value == 0) {
                EXPECT_TRUE(records.empty());
                continue;
            }
            ASSERT_GT(records.size(), static_cast<size_t>(f.record) + 1);
            EXPECT_EQ(Parameter(records[static_cast<size_t>(f.record)], f.parameter), static_cast<float>(value));
        }
    }
}

TEST_F(IntegerParameterTest, RepeatCountsAboveWhatAFloatHolds) {
    // 16777217 is the first integer a float cannot hold; from 2147483584 on a float rounds to 2^31.
    for (int32_t times : {16777217, 2147483584, kMax - 1, kMax}) {
        SCOPED_TRACE(times);
        auto model = BlockParameterModel::Create(4006);
        model->LoadDefaults();
        model->CompleteInput(0, std::to_string(times));
        auto& repeat = static_cast<program::RepeatTimesInstruction&>(*model->instruction());
        EXPECT_EQ(repeat.times, times);
        SerializableInstructionItemData data;
        model->WriteData(data);
        EXPECT_EQ(data.GetData("RepeatTimes").value_or(""), std::to_string(times));

        repeat.loopInstruction = Rotate();
        const auto records = Compile(model->instruction());
        // counter = 0; counter < times; jump; body; counter + 1; step back; then the stop block.
        ASSERT_EQ(records.size(), 7u);
        EXPECT_EQ(records[1].Bytes()[8], kCalc);
        EXPECT_EQ(Parameter(records[1], 3), static_cast<float>(kLess));
        EXPECT_EQ(Parameter(records[1], 2), static_cast<float>(times));
    }
}

TEST_F(IntegerParameterTest, EntriesOutsideTheRangeKeepTheValue) {
    const struct {
        int code;
        const char* name;
        std::string entry;
    } cases[] = {
        {1001, "speed", "61"}, {1001, "speed", "-1"},  {1003, "time", "0"},           {1003, "time", "3601"},
        {1007, "power", "101"}, {3012, "time", "61"}, {4006, "times", "2147483648"}, {4006, "times", "-1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.entry);
        auto model = BlockParameterModel::Create(c.code);
        model->LoadDefaults();
        const size_t field = static_cast<size_t>(model->FindNumberField(c.name));
        const std::string before = model->numberFields()[field].text;
        model->CompleteInput(field, c.entry);
        EXPECT_EQ(model->numberFields()[field].text, before);
    }
}

}  // namespace
