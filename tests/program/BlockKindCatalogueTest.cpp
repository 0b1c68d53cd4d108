/*
 * Holds the list of block kinds against a second, hand-written table, so that a slip in one is
 * caught by the other. The first test walks both in step and asks each reader of a kind in turn:
 * the catalogue, the name lookups, the instruction factory and the parameter model, ending with
 * the keys the model saves. The second test gives the same readers codes that belong to no kind
 * and expects each to decline in its own way. A new kind therefore needs a row here, at its place
 * in code order, and a higher row count.
 */
#include "program/BlockKindCatalogue.h"

#include <gtest/gtest.h>

#include "program/BlockParameterModel.h"
#include "program/InstructionFactory.h"
#include "support/TestEnv.h"

namespace {
using namespace program;
using F = BlockFamily;
using V = BlockVariant;

// The kinds as saved projects, the compiler and the editor know them, written out independently
// of the kind list.
struct Row {
    // The number that identifies the kind; the test passes it on both as a plain integer and cast
    // to `InstructionItemType`.
    int32_t code;
    // Name of the block item, which the log name lookup has to return too.
    const char* typeName;
    // What `ClassName()` of the created instruction must answer. It can differ in spelling from
    // the declared name below, as for 1001.
    const char* instructionClass;
    const char* instructionName;  // nullptr: the class declares none
    // Follows the thousands of the code: 1001 and up is Motion, 2001 SoundAndLight, 3001 Sensor,
    // 4001 Control and 5001 Operator. Code 1 alone is Head.
    F family;
    // Any unless the kind is tied to certain variants. Some functions come as two kinds for that
    // reason, such as 3001 for Q012 and 3002 for Q3456.
    V variant;
    // Order counts, because the whole vector is compared. A kind without parameters has an empty
    // list.
    std::vector<std::string> keys;  // what the block's parameter model saves
};

const std::vector<Row>& Expected() {
    // Built once, on the first call. Rows stand in ascending code order, since the test pairs them
    // with the catalogue by position. Names and keys are matched letter for letter, unusual
    // spellings included: "NeckVerticallAngleIndex" is the key under which the setting is saved,
    // so respelling it would no longer match existing data. Keys may also be shared between kinds,
    // as 1003 uses MoveDirectionIndex and MoveSpeed just like 1001.
    static const std::vector<Row> rows = {
        {1, "MainInstructionItem", "MainProgramInstruction", "MainProgramInstruction", F::Head, V::Any, {}},
        {1001, "MoveInstructionItem", "MovementInstuction", "MovementInstruction", F::Motion, V::Any, {"MoveDirectionIndex", "MoveSpeed"}},
        {1002, "RotateInstructionItem", "RotateInstruction", "RotateInstruction", F::Motion, V::Any, {"RotateDirectionIndex", "RotateSpeed"}},
        {1003, "RotateAndDelayInstructionItem", "RotateAndDelayInstruction", "RotateAndDelayInstruction", F::Motion, V::Any,
         {"MoveDirectionIndex", "MoveSpeed", "DelayTime"}},
        {1004, "StopMovementInstructionItem", "StopMovementInstruction", nullptr, F::Motion, V::Any, {}},
        {1005, "NeckVerticalMoveInstructionItem", "NeckVerticalInstruction", nullptr, F::Motion, V::Any, {"NeckVerticallAngleIndex"}},
        {1006, "NeckHorizontalInstructionItem", "NeckHorizontalInstruction", nullptr, F::Motion, V::Any, {"NeckHorizontalAngleIndex"}},
        {1007, "AspirationStartInstructionItem", "AspirationStartInstruction", nullptr, F::Motion, V::Any, {"Power"}},
        {1008, "AspirationStopInstructionItem", "AspirationStopInstruction", nullptr, F::Motion, V::Any, {}},
        {2001, "Q012SpeakerInstructionItem", "Q012SpeakerInstruction", nullptr, F::SoundAndLight, V::Q012, {"TypeIndex", "SoundIndex"}},
        {2002, "SpeakerAnimalInstructionItem", "SpeakerAnimalInstruction", nullptr, F::SoundAndLight, V::Any, {"TypeIndex"}},
        {2003, "SpeakerInstrumentInstructionItem", "SpeakerInstrumentInstruction", nullptr, F::SoundAndLight, V::Any, {"TypeIndex"}},
        {2004, "SpeakerIntroductionInstructionItem", "SpeakerIntroductionInstruction", nullptr, F::SoundAndLight, V::Any, {"TypeIndex"}},
        {2005, "StopPlayInstructionItem", "StopPlayInstruction", nullptr, F::SoundAndLight, V::Any, {}},
        {2006, "SetEyeLedInstructionItem", "SetEyeLEDInstruction", nullptr, F::SoundAndLight, V::Any, {"ColorIndex"}},
        {2007, "SetNeckLedInstructionItem", "SetNeckLEDInstruction", nullptr, F::SoundAndLight, V::Any, {"ColorIndex", "TypeIndex"}},
        {2008, "SetBottomLedInstructionItem", "SetBottomLEDInstruction", nullptr, F::SoundAndLight, V::Any, {"ColorIndex", "TypeIndex"}},
        {2009, "SetWheelLedInstructionItem", "SetWheelLEDInstruction", nullptr, F::SoundAndLight, V::Any, {"ColorIndex", "TypeIndex"}},
        {3001, "Q012ObstaclesInstructionItem", "Q012ObstaclesInstruction", nullptr, F::Sensor, V::Q012, {}},
        {3002, "ObstackesInstructionItem", "ObstaclesInstruction", nullptr, F::Sensor, V::Q3456, {"DirectionIndex"}},
        {3003, "Q012ObstaclesDistanceInstructionItem", "Q012ObstaclesDistanceInstruction", nullptr, F::Sensor, V::Q012, {}},
        {3004, "ObstaclesDistanceInstructionItem", "ObstaclesDistanceInstruction", nullptr, F::Sensor, V::Q3456, {"DirectionIndex"}},
        {3005, "ColliderInstructionItem", "ColliderInstruction", nullptr, F::Sensor, V::Any, {"DirectionIndex"}},
        {3006, "GreyInstructionItem", "GreyInstruction", nullptr, F::Sensor, V::Any, {"DirectionIndex"}},
        {3007, "CompassCheckInstructionItem", "CompassCheckInstruction", nullptr, F::Sensor, V::Any, {}},
        {3008, "CompassAngleInstructionItem", "CompassAngleInstruction", nullptr, F::Sensor, V::Any, {}},
        {3009, "GyroInstructionItem", "GyroInstruction", nullptr, F::Sensor, V::Any, {"DirectionIndex"}},
        {3010, "DanglingInstructionItem", "DanlingInstruction", nullptr, F::Sensor, V::Q3456, {"DirectionIndex"}},
        {3011, "Q12DanglingInstructinItem", "Q12DanlingInstruction", nullptr, F::Sensor, V::Q12, {"DirectionIndex"}},
        {3012, "MicrophoneInstructionItem", "MicrophoneInstruction", nullptr, F::Sensor, V::Any, {"RecordingTime"}},
        {3013, "ClockResetInstructionItem", "ClockResetInstruction", nullptr, F::Sensor, V::Any, {}},
        {3014, "SystemTimeInstructionItem", "SystemTimeInstruction", nullptr, F::Sensor, V::Any, {}},
        {3015, "Q0FeelTouchInstructionItem", "Q0FeelTouchInstruction", nullptr, F::Sensor, V::Q0, {"DirectionIndex"}},
        {3016, "FeelTouchInstructionItem", "FeelTouchInstruction", nullptr, F::Sensor, V::Q3456, {}},
        {3017, "TakePhotoInstructionItem", "TakePhotoInstruction", nullptr, F::Sensor, V::Any, {}},
        {3018, "ShowInstructionItem", "ShowInstruction", nullptr, F::Sensor, V::Any, {"Character"}},
        {4001, "IfInstructionItem", "IfInstruction", "IfInstruction", F::Control, V::Any, {}},
        {4002, "IfElseInstructionItem", "IfElseInstruction", "IfElseInstruction", F::Control, V::Any, {}},
        {4003, "WaitTimeInstruction", "WaitTimeInstruction", "WaitTimeInstruction", F::Control, V::Any, {"WaitTime"}},
        {4004, "WaitUntilInstruction", "WaitUntilInstruction", "Wait Until Instruction", F::Control, V::Any, {}},
        {4005, "RepeatInstructionItem", "RepeatInstruction", "Repeat Instruction", F::Control, V::Any, {}},
        {4006, "RepeatTimesInstructionItem", "RepeatTimesInstruction", "Repeat Times Instruction", F::Control, V::Any, {"RepeatTimes"}},
        {4007, "RepeatUntilInstructionItem", "RepeatUntilInstruction", "Repeat Until Instruction", F::Control, V::Any, {}},
        {5001, "AdditionInstructionItem", "AdditionInstruction", "AdditionInstruction", F::Operator, V::Any, {"Operand1", "Operand2"}},
        {5002, "SubtractionInstructionItem", "SubtractionInstruction", "SubtractionInstruction", F::Operator, V::Any, {"Operand1", "Operand2"}},
        {5003, "MultiplicationInstructionItem", "MultiplicationInstruction", "MultiplicationInstruction", F::Operator, V::Any,
         {"Operand1", "Operand2"}},
        {5004, "DivisionInstructionItem", "DivisionInstruction", "DivisionInstruction", F::Operator, V::Any, {"Operand1", "Operand2"}},
        {5005, "CompareLessThanInstructionItem", "CompareLessThanInstruction", "CompareLessThanInstruction", F::Operator, V::Any,
         {"Operand1", "Operand2"}},
        {5006, "CompareEqualInstructionItem", "CompareEqualInstruction", "CompareEqualInstruction", F::Operator, V::Any,
         {"Operand1", "Operand2"}},
        {5007, "CompareGreaterThanInstructionItem", "CompareGreaterThanInstruction", "CompareGreaterThanInstruction", F::Operator, V::Any,
         {"Operand1", "Operand2"}},
    };
    return rows;
}

// Makes a missing name comparable and printable, as a std::string can't be built from a null
// pointer. Two missing names come out equal, and a missing one differs from a real one.
std::string Str(const char* s) { return s ? s : "(none)"; }

class BlockKindCatalogueTest : public bbtest::LoopTest {};

TEST_F(BlockKindCatalogueTest, EveryKindThroughEveryReader) {
    const auto& rows = Expected();
    // The families add up to 1 + 8 + 9 + 18 + 7 + 7 = 50. This number guards against a row lost
    // from the table itself.
    ASSERT_EQ(rows.size(), 50u);
    const auto kinds = BlockKindCatalogue::Kinds();
    // Has to stop the test on a mismatch, because the loop indexes `kinds` by row number.
    ASSERT_EQ(kinds.size(), rows.size());
    for (size_t n = 0; n < rows.size(); ++n) {
        const Row& row = rows[n];
        // Adds the code to each failure message, since otherwise all fifty rows would fail with
        // the same text.
        SCOPED_TRACE(row.code);
        const auto type = static_cast<InstructionItemType>(row.code);

        // The catalogue, in code order.
        const BlockKind& kind = kinds[n];
        EXPECT_EQ(kind.code(), row.code);
        // Compares addresses: the lookup must return the very entry that `Kinds()` exposes, not an
        // equal copy. That works only while `Kinds()` gives a view of the stored list.
        EXPECT_EQ(BlockKindCatalogue::Find(row.code), &kind);
        EXPECT_STREQ(kind.typeName, row.typeName);
        EXPECT_STREQ(kind.instructionClass, row.instructionClass);
        EXPECT_EQ(Str(kind.instructionName), Str(row.instructionName));
        EXPECT_EQ(kind.family, row.family);
        EXPECT_EQ(kind.variant, row.variant);
        // Operator kinds, and no others, carry a nonzero calculation.
        EXPECT_EQ(kind.calculation != 0, row.family == F::Operator);

        // The code table and the log names.
        EXPECT_TRUE(IsInstructionItemType(row.code));
        EXPECT_STREQ(InstructionItemTypeName(type), row.typeName);
        EXPECT_EQ(Str(InstructionNameOf(type)), Str(row.instructionName));

        // The factory: a fresh instruction of the kind's class each time.
        const InstructionPtr a = InstructionFactory::Create(row.code);
        // One instruction is made from the plain code and one from the enum value, so both ways
        // into the factory are used.
        const InstructionPtr b = InstructionFactory::Create(type);
        // Stops here if either is null, because they are dereferenced below.
        ASSERT_TRUE(a && b);
        // Two calls must give two objects; a shared one would let two blocks of the same kind
        // change each other's parameters.
        EXPECT_NE(a, b);
        EXPECT_EQ(a->ItemType(), type);
        EXPECT_STREQ(a->ClassName(), row.instructionClass);

        // The parameter model: made for the kind, over an instruction of its class, saving its keys.
        auto model = BlockParameterModel::Create(row.code);
        ASSERT_TRUE(model);
        EXPECT_EQ(model->ItemType(), type);
        EXPECT_STREQ(model->instruction()->ClassName(), row.instructionClass);
        // Defaults go in before writing, as for a newly placed block, so the keys are checked
        // without any saved data.
        model->LoadDefaults();
        SerializableInstructionItemData data;
        model->WriteData(data);
        // Checks names and order only; the values behind the keys are left to the parameter
        // model's own tests.
        EXPECT_EQ(data.keys(), row.keys);
    }
}

TEST_F(BlockKindCatalogueTest, CodesOutsideTheCatalogue) {
    // Mostly the neighbours of the valid ranges: 2 follows the head, 1000 and 1009 enclose the
    // motion kinds, and 2010, 3019, 4008 and 5008 each come right after the last code of a family.
    // 0, -1 and 6001 lie outside all of them.
    for (int32_t code : {0, 2, 1000, 1009, 2010, 3019, 4008, 5008, 6001, -1}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(BlockKindCatalogue::Find(code), nullptr);
        EXPECT_FALSE(IsInstructionItemType(code));
        // An unknown code gives an empty text here, not null, whereas the lookups that return
        // objects give null.
        EXPECT_STREQ(InstructionItemTypeName(static_cast<InstructionItemType>(code)), "");
        EXPECT_EQ(InstructionFactory::Create(code), nullptr);
        EXPECT_EQ(BlockParameterModel::Create(code), nullptr);
    }
    // A model is refused an instruction of another kind's class.
    EXPECT_EQ(BlockParameterModel::Create(1001, InstructionFactory::Create(1002)), nullptr);
}

}  // namespace
