/*
 * Checks the 40-byte download record at byte level, both through the static builders that return a
 * finished record and through single setters applied to an empty one. Whole records are compared
 * as hex against sparse tables of expected bytes, while the longer tables go through the
 * parameter, slot and name accessors. The layout the tests rely on is index at bytes 4 and 5,
 * function code at 8 and 9, parameters of five bytes each from 10, and result slot from 30. A
 * checksum in bytes 2 and 3 has to hold after every change, text overlays included.
 */
#include "download/ScratchDownloadCommand.h"

#include <gtest/gtest.h>

#include "support/TestEnv.h"

#include <cstring>
#include <functional>
#include <map>

#include "download/TreeBuilders.h"

namespace {
using download::ScratchDownloadCommand;
using Cmd = download::ScratchDownloadCommand;
using bbtest::tree::Hex;

// Hex text rather than raw bytes, so a failed comparison prints both records in full.
std::string HexOf(const Cmd& c) { return Hex(c.Bytes().data(), 40); }

// 40 bytes: zeros except the given offsets.
std::string Sparse(std::map<int, uint8_t> bytes) {
    // Zero-filled first, so an offset left out of the map is also checked: the record must hold 0
    // there.
    uint8_t b[40] = {};
    for (auto [o, v] : bytes) b[o] = v;
    return Hex(b, 40);
}

// The sum runs over bytes 4 to 39, leaving out the two leading bytes and the checksum itself, and
// is stored low byte first. For the header it is 0x41 + 0x50 + 0x06 = 0x97, so byte 2 is 0x97 and
// byte 3 is 0. At most 36 * 255 = 9180, it fits the two bytes.
bool ChecksumHolds(const Cmd& c) {
    unsigned sum = 0;
    for (int i = 4; i < 40; ++i) sum += c.Bytes()[i];
    return c.Bytes()[2] == (sum & 0xFF) && c.Bytes()[3] == ((sum >> 8) & 0xFF);
}

// The record is made by a callable, so it is built when its case is compared and not while the
// table is set up.
struct WorkedRecord {
    const char* what;
    std::function<Cmd()> make;
    std::map<int, uint8_t> expected;
};

// Logging off and a fresh data directory, as in every suite.
class ScratchDownloadCommandTest : public bbtest::LoopTest {};

// Floats are little-endian: in the move record 50.0f is 0x42480000, and its two non-zero bytes
// land at 18 and 19, the end of parameter 2. Function 560 is 0x0230, stored as 0x30, 0x02. Byte 34
// of the move record is its index plus one, 2 for index 1.
TEST_F(ScratchDownloadCommandTest, WorkedRecordsByteForByte) {
    const WorkedRecord cases[] = {
        {"header", [] { return Cmd::CreateHeader(); }, {{0, 0x55}, {1, 0xAA}, {2, 0x97}, {6, 0x41}, {7, 0x50}, {34, 0x06}}},
        {"program name",
         [] { return Cmd::CreateProgramNameCommand(0, "Program"); },
         {{0, 0x55}, {1, 0xAA}, {2, 0x60}, {3, 0x03}, {6, 0x43}, {7, 0x44}, {10, 0x50}, {11, 0x72}, {12, 0x6F}, {13, 0x67},
          {14, 0x72}, {15, 0x61}, {16, 0x6D}, {34, 0x01}}},
        {"move",
         [] { return Cmd::GetMovementCommand(1, 0, 50); },
         {{0, 0x55}, {1, 0xAA}, {2, 0x46}, {3, 0x01}, {4, 0x01}, {6, 0x43}, {7, 0x44}, {8, 0x30}, {9, 0x02}, {18, 0x48},
          {19, 0x42}, {34, 0x02}}},
        {"wait time",
         [] { return Cmd::GetWaitTimeCommand(2, 1.5f); },
         {{0, 0x55}, {1, 0xAA}, {2, 0x8E}, {3, 0x01}, {4, 0x02}, {6, 0x43}, {7, 0x44}, {8, 0x03}, {13, 0xC0}, {14, 0x3F},
          {34, 0x03}}},
        {"end", [] { return Cmd::CreateEnd(3); },
         {{0, 0x55}, {1, 0xAA}, {2, 0xE5}, {4, 0x03}, {6, 0x45}, {7, 0x44}, {8, 0x55}, {34, 0x04}}},
    };
    for (const auto& c : cases) EXPECT_EQ(HexOf(c.make()), Sparse(c.expected)) << c.what;
}

// The text form is index, label and the hex of all the bytes, each in brackets. The header is
// checked on its first 12 characters, which reach up to the bracket that opens the hex.
TEST_F(ScratchDownloadCommandTest, LabelsAndToString) {
    EXPECT_EQ(Cmd::CreateHeader().commandName(), "Header");
    EXPECT_EQ(Cmd::CreateProgramNameCommand(0, "P").commandName(), "Program Name");
    EXPECT_EQ(Cmd::CreateEnd(1).commandName(), "End");
    const Cmd end = Cmd::CreateEnd(3);
    EXPECT_EQ(end.ToString(), "[3][End][" + HexOf(end) + "]");
    EXPECT_EQ(Cmd::CreateHeader().ToString().substr(0, 12), "[0][Header][");
}

// The index takes bytes 4 and 5, low byte first, while byte 34 keeps just the low byte of index +
// 1. Index 255 therefore gives 256 and a 0 there, and index 256 gives 257 and a 1.
TEST_F(ScratchDownloadCommandTest, IndexWrapsInTheIndexPlusOneByteAndSpansTwoBytes) {
    Cmd c;
    c.SetIndex(255);
    EXPECT_EQ(c.Bytes()[34], 0x00);
    EXPECT_EQ(c.Bytes()[4], 0xFF);
    c.SetIndex(256);
    EXPECT_EQ(c.Bytes()[4], 0x00);
    EXPECT_EQ(c.Bytes()[5], 0x01);
    EXPECT_EQ(c.Bytes()[34], 0x01);
    EXPECT_EQ(c.index(), 256);
}

// 0x12345 is cut to 0x2345, so the low byte is 0x45 and the next one 0x23.
TEST_F(ScratchDownloadCommandTest, FunctionCodeKeepsLow16Bits) {
    Cmd c;
    c.SetFunction(0x12345);
    EXPECT_EQ(c.Bytes()[8], 0x45);
    EXPECT_EQ(c.Bytes()[9], 0x23);
}

// An integer argument is converted to float, not stored as a two's complement number. Parameter 1
// has its type at byte 10 and its value in bytes 11 to 14, so the sign ends up in byte 14.
TEST_F(ScratchDownloadCommandTest, NegativeIntegerParameterIsStoredAsFloat) {
    const Cmd c = Cmd::GetNeckHorizontalCommand(4, -40);
    EXPECT_EQ(c.ParameterType(1), 0);
    EXPECT_FLOAT_EQ(c.ParameterValue(1), -40.0f);
    EXPECT_EQ(c.Bytes()[14], 0xC2);  // -40.0f = C2200000
    EXPECT_EQ(c.Bytes()[13], 0x20);
}

// The text starts at byte 11, after the type byte, and replaces as many bytes as it has, with no
// terminator. Here it covers the two zero bytes of 7.0f.
TEST_F(ScratchDownloadCommandTest, DisplayTextOverParameterKeepsTypeByte) {
    Cmd c;
    c.SetParameter1(1, 7.0f);
    c.SetDisplayText("Hi");
    EXPECT_EQ(c.Bytes()[10], 1);
    EXPECT_EQ(c.Bytes()[11], 'H');
    EXPECT_EQ(c.Bytes()[12], 'i');
    EXPECT_EQ(c.Bytes()[13], 0xE0);  // the rest of 7.0f (40E00000) stays
    EXPECT_TRUE(ChecksumHolds(c));
}

// One record goes through all the steps, so each setter works on the bytes left by those before
// it. The values include a negative slot, an index above 255, raw 0xFF bytes and multi-byte text.
TEST_F(ScratchDownloadCommandTest, EverySetterKeepsTheChecksum) {
    Cmd c;
    const std::vector<std::function<void()>> steps = {
        [&] { c.SetAsHeader(); },
        [&] { c.SetAsCommand(); },
        [&] { c.SetIndex(300); },
        [&] { c.SetFunction(561); },
        [&] { c.SetParameter1(0, -12.75f); },
        [&] { c.SetParameter2(1, 199.0f); },
        [&] { c.SetParameter3(0, 1e9f); },
        [&] { c.SetParameter4(1, 3.0f); },
        [&] { c.SetParameter1(1, std::array<uint8_t, 4>{0xFF, 0xFE, 0xFD, 0xFC}); },
        [&] { c.SetReturnValueSaveIndex(-2); },
        [&] { c.SetProgramName("\xE4\xB8\xAD" "abc"); },
        [&] { c.SetSoundName("dongwu_p2"); },
        [&] { c.SetDisplayText("\xE2\x82\xAC"); },
        [&] { c.SetAsEnd(); },
    };
    // Checked after each step, because a later setter that renews the checksum would hide an
    // earlier one that did not.
    for (size_t i = 0; i < steps.size(); ++i) {
        steps[i]();
        EXPECT_TRUE(ChecksumHolds(c)) << "step " << i;
    }
}

TEST_F(ScratchDownloadCommandTest, TextOverlays) {
    // Program name: one byte per UTF-16 code unit, its low 8 bits (中 = U+4E2D, 😀 = D83D DE00).
    const Cmd name = Cmd::CreateProgramNameCommand(0, "A\xE4\xB8\xAD\xF0\x9F\x98\x80" "B");
    EXPECT_EQ(name.Bytes()[10], 'A');
    EXPECT_EQ(name.Bytes()[11], 0x2D);
    // The emoji takes two bytes, one for each surrogate: D83D leaves 0x3D and DE00 leaves 0x00.
    // That zero is part of the name and does not end it, as the B after it shows.
    EXPECT_EQ(name.Bytes()[12], 0x3D);
    EXPECT_EQ(name.Bytes()[13], 0x00);
    EXPECT_EQ(name.Bytes()[14], 'B');
    EXPECT_EQ(name.Bytes()[15], 0);

    // Sound name: ASCII from byte 11, "?" for anything else.
    const Cmd sound = Cmd::GetSpeakerCommand(1, "d\xC3\xA9x");
    EXPECT_EQ(sound.Bytes()[11], 'd');
    // The accented letter is two bytes in UTF-8 but gives a single question mark, so x follows
    // directly at byte 13.
    EXPECT_EQ(sound.Bytes()[12], '?');
    EXPECT_EQ(sound.Bytes()[13], 'x');
    EXPECT_EQ(sound.Bytes()[14], 0);
    EXPECT_EQ(sound.Bytes()[8], 0x3A);  // 570
    EXPECT_EQ(sound.Bytes()[9], 0x02);

    // Display text: UTF-8 bytes as they are.
    const Cmd show = Cmd::GetShowCommand(1, "\xE4\xBD\xA0");
    // All three bytes of the character are kept, where a sound name would hold one question mark
    // and a program name one low byte.
    EXPECT_EQ(show.Bytes()[11], 0xE4);
    EXPECT_EQ(show.Bytes()[12], 0xBD);
    EXPECT_EQ(show.Bytes()[13], 0xA0);
    EXPECT_EQ(show.commandName(), "");
}

// From byte 10 there is room for 30 of the 64 characters. The overlay runs over the parameters,
// the slot and byte 34 up to the end of the record, and the checksum must cover the result.
TEST_F(ScratchDownloadCommandTest, OverlongTextStopsAtTheLastByte) {
    const std::string longName(64, 'x');
    const Cmd c = Cmd::CreateProgramNameCommand(0, longName);
    for (int i = 10; i < 40; ++i) EXPECT_EQ(c.Bytes()[i], 'x') << i;
    EXPECT_TRUE(ChecksumHolds(c));
    // Display text begins one byte later, so 29 characters fit and the type byte at 10 stays 0.
    const Cmd s = Cmd::GetShowCommand(0, longName);
    EXPECT_EQ(s.Bytes()[39], 'x');
    EXPECT_EQ(s.Bytes()[10], 0);
}

// Expected values for one finished record; a slot of 0 stands for builders that take no slot
// argument.
struct BuilderCase {
    const char* label;
    Cmd record;
    int function;
    std::array<float, 3> params;  // p1..p3 values (type 0 unless noted)
    int slot;
};

TEST_F(ScratchDownloadCommandTest, BuilderTable) {
    // Each builder gets index 1, and those that return a reading get slot 9 as their last
    // argument. Many share function code 0, so the label is what tells them apart; it is compared
    // letter for letter, so its spelling counts. The grey builder is given 2 and its record must
    // hold 3, while the collider keeps its 2.
    const BuilderCase cases[] = {
        {"Scratch_Move", Cmd::GetMovementCommand(1, 1, 30), 560, {1, 30, 0}, 0},
        {"Scratch_Rotate", Cmd::GetRotateCommand(1, 1, 25), 561, {1, 25, 0}, 0},
        {"Scratch_RotateAndDelay", Cmd::GetRotateAndDelayCommand(1, 1, 25, 3), 562, {1, 25, 3}, 0},
        {"Scratch_StopMovement", Cmd::GetStopMovementCommand(1), 563, {0, 0, 0}, 0},
        {"Scratch_NeckVertical", Cmd::GetNeckVerticalCommand(1, -15), 0, {-15, 0, 0}, 0},
        {"Scratch_NeckHorizontal", Cmd::GetNeckHorizontalCommand(1, 130), 564, {130, 0, 0}, 0},
        {"Scratch_AspirationStart", Cmd::GetAspirationStartCommand(1, 30), 0, {30, 0, 0}, 0},
        {"Scratch_AspirationStop", Cmd::GetAspirationStopCommand(1), 0, {0, 0, 0}, 0},
        {"Scratch_Speaker_Animal", Cmd::GetSpeakerAnimalCommand(1, 5), 0, {5, 0, 0}, 0},
        {"Scratch_Speaker_Instrument", Cmd::GetSpeakerInstrumentCommand(1, 4), 0, {4, 0, 0}, 0},
        {"Scratch_Speaker_Introduction", Cmd::GetSpeakerIntroductionCommand(1, 3), 0, {3, 0, 0}, 0},
        {"Scratch_StopPlay", Cmd::GetStopPlayCommand(1), 0, {0, 0, 0}, 0},
        {"Scratch_SetEyeLed", Cmd::GetEyeLedCommand(1, 4), 565, {4, 0, 0}, 0},
        {"Scratch_SetNeckLed", Cmd::GetNeckLedCommand(1, 3, 2), 0, {3, 2, 0}, 0},
        {"Scratch_SetBottomLed", Cmd::GetBottomLedCommand(1, 3, 2), 0, {3, 2, 0}, 0},
        {"Scratch_SetWheelLed", Cmd::GetWheelLedCommand(1, 3, 2), 0, {3, 2, 0}, 0},
        {"Scratch_ObstaclesQ012", Cmd::GetObstaclesQ012Command(1, 9), 566, {0, 0, 0}, 9},
        {"Scratch_ObstaclesQ3456", Cmd::GetObstaclesQ3456Command(1, 1, 9), 0, {1, 0, 0}, 9},
        {"Scratch_ObstaclesDistanceQ012", Cmd::GetObstaclesDistanceQ012Command(1, 9), 567, {0, 0, 0}, 9},
        {"Scratch_OnstaclesDistanceQ3456", Cmd::GetObstaclesDistanceQ3456Command(1, 1, 9), 0, {1, 0, 0}, 9},
        {"Scratch_Collider", Cmd::GetColliderCommand(1, 2, 9), 0, {2, 0, 0}, 9},
        {"Scratch_Grey", Cmd::GetGreyCommand(1, 2, 9), 0, {3, 0, 0}, 9},
        {"Scratch_CompassCheck", Cmd::GetCompassCheckCommand(1, 9), 0, {0, 0, 0}, 9},
        {"Scratch_CompassAngle", Cmd::GetCompassAngleCommand(1, 9), 0, {0, 0, 0}, 9},
        {"Scratch_Gyro", Cmd::GetGyroCommand(1, 3, 9), 0, {3, 0, 0}, 9},
        {"Scratch_DanglingQ3456", Cmd::GetDanglingQ3456Command(1, 2, 9), 0, {2, 0, 0}, 9},
        {"Scratch_DanglingQ12", Cmd::GetDanglingQ12Command(1, 5, 9), 0, {5, 0, 0}, 9},
        {"Scratch_Microphone", Cmd::GetMicrophoneCommand(1, 3, 9), 568, {3, 0, 0}, 9},
        {"Scratch_ClockReset", Cmd::GetClockResetCommand(1, 9), 0, {0, 0, 0}, 9},
        {"Scratch_SystemTime", Cmd::GetSystemTimeCommand(1, 9), 0, {0, 0, 0}, 9},
        {"Scratch_FeelTouchQ0", Cmd::GetFeelTouchQ0Command(1, 2, 9), 569, {2, 0, 0}, 9},
        {"Scratch_FeelTouchQ3456", Cmd::GetFeelTouchQ3456Command(1, 9), 0, {0, 0, 0}, 9},
        {"Scratch_TakePhoto", Cmd::GetTakePhotoCommand(1, 9), 0, {0, 0, 0}, 9},
        {"WaitTime", Cmd::GetWaitTimeCommand(1, 0.25f), 3, {0.25f, 0, 0}, 0},
        {"StepTo", Cmd::GetStepToCommand(1, 17), 24, {17, 0, 0}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.record.commandName(), c.label);
        EXPECT_EQ(c.record.Bytes()[6], 'C');
        EXPECT_EQ(c.record.Bytes()[7], 'D');
        EXPECT_EQ(c.record.Bytes()[4], 1);
        EXPECT_EQ(c.record.Bytes()[8] | (c.record.Bytes()[9] << 8), c.function);
        // Parameters are numbered from 1 and the array from 0. Those a builder does not set must
        // read as type 0 and value 0.
        for (int p = 1; p <= 3; ++p) {
            EXPECT_EQ(c.record.ParameterType(p), 0) << p;
            EXPECT_FLOAT_EQ(c.record.ParameterValue(p), c.params[p - 1]) << p;
        }
        // No builder in this table uses the fourth parameter, so it has no column and must stay
        // zero.
        EXPECT_EQ(c.record.ParameterType(4), 0);
        EXPECT_FLOAT_EQ(c.record.ParameterValue(4), 0);
        // The slot is read from the raw bytes and through the accessor, so the two cannot drift
        // apart.
        EXPECT_EQ(c.record.Bytes()[30] | (c.record.Bytes()[31] << 8), c.slot);
        EXPECT_EQ(c.record.returnValueSaveIndex(), c.slot);
        EXPECT_TRUE(ChecksumHolds(c.record));
    }
}

TEST_F(ScratchDownloadCommandTest, JumpAndShowRefUseSlotParameters) {
    // The arguments are the index, the slot that parameter 1 refers to, and two plain numbers.
    // Type 1 marks a value as a slot number and type 0 as a literal.
    const Cmd jump = Cmd::GetJumpToCommand(4, 1, 5, 6);
    EXPECT_EQ(jump.commandName(), "Jump");
    EXPECT_EQ(jump.Bytes()[8], 22);
    EXPECT_EQ(jump.ParameterType(1), 1);
    EXPECT_FLOAT_EQ(jump.ParameterValue(1), 1.0f);
    EXPECT_EQ(jump.ParameterType(2), 0);
    EXPECT_FLOAT_EQ(jump.ParameterValue(2), 5.0f);
    EXPECT_FLOAT_EQ(jump.ParameterValue(3), 6.0f);

    const Cmd ref = Cmd::GetShowRefValue(2, 70000);  // taken as 16 bits first: 70000 -> 4464
    EXPECT_EQ(ref.ParameterType(1), 1);
    EXPECT_FLOAT_EQ(ref.ParameterValue(1), 4464.0f);
    EXPECT_EQ(ref.Bytes()[8], 0);
}

TEST_F(ScratchDownloadCommandTest, CalculationShorthandsPassTheirCode) {
    struct Case {
        Cmd record;
        int code;
    };
    // The arguments are the index, type and value of each operand, and the result slot. The first
    // operand is thus slot 4, the second the literal 2.5, and the result goes to slot 7. The same
    // operands in every case leave the operator code as the one difference.
    const Case cases[] = {
        {Cmd::GetAdditionCommand(3, 1, 4, 0, 2.5f, 7), 43},
        {Cmd::GetSubtractionCommand(3, 1, 4, 0, 2.5f, 7), 45},
        {Cmd::GetMultiplicationCommand(3, 1, 4, 0, 2.5f, 7), 42},
        {Cmd::GetDivisionCommand(3, 1, 4, 0, 2.5f, 7), 47},
        {Cmd::GetCompareLessThanCommand(3, 1, 4, 0, 2.5f, 7), 60},
        {Cmd::GetCompareGreaterThanCommand(3, 1, 4, 0, 2.5f, 7), 62},
        {Cmd::GetCompareEqualCommand(3, 1, 4, 0, 2.5f, 7), 122},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(c.record.commandName(), "Calculation");
        EXPECT_EQ(c.record.Bytes()[8], 21);
        EXPECT_EQ(c.record.ParameterType(1), 1);
        EXPECT_FLOAT_EQ(c.record.ParameterValue(1), 4.0f);
        EXPECT_EQ(c.record.ParameterType(2), 0);
        EXPECT_FLOAT_EQ(c.record.ParameterValue(2), 2.5f);
        EXPECT_EQ(c.record.ParameterType(3), 0);
        // The operator code is itself a literal float parameter, so addition must read back as
        // 43.0f.
        EXPECT_FLOAT_EQ(c.record.ParameterValue(3), static_cast<float>(c.code));
        EXPECT_EQ(c.record.returnValueSaveIndex(), 7);
        EXPECT_EQ(c.record.Bytes()[30], 7);
    }
}

}  // namespace
