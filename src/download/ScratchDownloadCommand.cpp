/*
 * Builds the fixed-size records of a download file, from single byte setters up to one builder per
 * kind of block. Device blocks go through Device, or through Sensor when a result is stored, and
 * both rest on CreateCommand, which writes kind, index, function and parameters. The setters share
 * one byte array and some of their ranges overlap, so the last write wins and text has to follow
 * the parameters it covers. The label is kept beside the bytes and never enters the record.
 */
#include "download/ScratchDownloadCommand.h"

#include <cstring>

#include "platform/engine/core/Utf8.h"
#include "shell/DebugUtil.h"

namespace download {

using shell::DebugUtil;

namespace {
// Each parameter takes five bytes, a type and a float, so the four fill 10..29 right up to the
// slot. The name starts on parameter 1's type byte, the other texts one byte later, which leaves
// that type byte alone. The name runs into the slot after 20 bytes and the other texts after 19.
constexpr int OFFSET_CHECKSUM = 2;
constexpr int OFFSET_INDEX = 4;
constexpr int OFFSET_KIND = 6;
constexpr int OFFSET_FUNCTION = 8;
constexpr int OFFSET_PARAMETER[4] = {10, 15, 20, 25};
constexpr int OFFSET_SLOT = 30;
constexpr int OFFSET_INDEX_PLUS_ONE = 34;
constexpr int OFFSET_NAME = 10;
constexpr int OFFSET_TEXT = 11;

// Low bytes of the UTF-16 code units of a UTF-8 text (invalid bytes count as U+FFFD).
std::string Utf16LowBytes(std::string_view text) {
    // U+00E9 gives E9 and U+4E2D gives 2D. A character outside the basic plane is two code units
    // and so gives two bytes.
    std::string out;
    for (char16_t unit : engine::Utf8ToUtf16(text)) out += static_cast<char>(unit & 0xFF);
    return out;
}

char HexDigit(int v) { return static_cast<char>(v < 10 ? '0' + v : 'A' + v - 10); }
}  // namespace

ScratchDownloadCommand::ScratchDownloadCommand() {
    // The marker lies outside the summed range, so the zero checksum of an empty record is already
    // right.
    _bytes[0] = 0x55;
    _bytes[1] = 0xAA;
}

void ScratchDownloadCommand::SetAsHeader() {
    _bytes[OFFSET_KIND] = 'A';
    _bytes[OFFSET_KIND + 1] = 'P';
    // The header gets its 6 directly; a later SetIndex would replace it with index + 1. In hex,
    // 'A' + 'P' + 6 is 41 + 50 + 06, so the checksum is stored as 97 00.
    _bytes[OFFSET_INDEX_PLUS_ONE] = 6;
    _bytes[OFFSET_INDEX_PLUS_ONE + 1] = 0;
    FillCheckSum();
}

void ScratchDownloadCommand::SetAsCommand() {
    _bytes[OFFSET_KIND] = 'C';
    _bytes[OFFSET_KIND + 1] = 'D';
    FillCheckSum();
}

void ScratchDownloadCommand::SetAsEnd() {
    _bytes[OFFSET_KIND] = 'E';
    _bytes[OFFSET_KIND + 1] = 'D';
    _bytes[OFFSET_FUNCTION] = 0x55;
    _bytes[OFFSET_FUNCTION + 1] = 0;
    FillCheckSum();
}

void ScratchDownloadCommand::SetIndex(int index) {
    // The field keeps the full int while bytes 4..5 hold its low 16 bits. Index 300 (hex 12C)
    // gives 2C 01 there and 2D at byte 34; index 255 gives 00 at byte 34. The three bytes after
    // that are cleared, so an index set after a long text would cut into the text.
    _index = index;
    _bytes[OFFSET_INDEX] = static_cast<uint8_t>(index & 0xFF);
    _bytes[OFFSET_INDEX + 1] = static_cast<uint8_t>((index >> 8) & 0xFF);
    _bytes[OFFSET_INDEX_PLUS_ONE] = static_cast<uint8_t>((index + 1) & 0xFF);
    _bytes[OFFSET_INDEX_PLUS_ONE + 1] = 0;
    _bytes[OFFSET_INDEX_PLUS_ONE + 2] = 0;
    _bytes[OFFSET_INDEX_PLUS_ONE + 3] = 0;
    FillCheckSum();
}

void ScratchDownloadCommand::SetFunction(int functionID) {
    _bytes[OFFSET_FUNCTION] = static_cast<uint8_t>(functionID & 0xFF);
    _bytes[OFFSET_FUNCTION + 1] = static_cast<uint8_t>((functionID >> 8) & 0xFF);
    FillCheckSum();
}

void ScratchDownloadCommand::WriteFloat(int offset, float value) {
    uint32_t bits;
    // The float's bits are copied into an integer and shifted out low byte first, so the record
    // does not depend on the byte order of the machine: 1.0 is 3F800000 and becomes 00 00 80 3F.
    // The checksum is left to the caller.
    std::memcpy(&bits, &value, sizeof bits);
    for (int i = 0; i < 4; ++i) _bytes[offset + i] = static_cast<uint8_t>((bits >> (8 * i)) & 0xFF);
}

void ScratchDownloadCommand::SetParameter(int offset, uint8_t parameterType, float parameter) {
    _bytes[offset] = parameterType;
    WriteFloat(offset + 1, parameter);
    FillCheckSum();
}

void ScratchDownloadCommand::SetParameter1(uint8_t t, float p) { SetParameter(OFFSET_PARAMETER[0], t, p); }
void ScratchDownloadCommand::SetParameter2(uint8_t t, float p) { SetParameter(OFFSET_PARAMETER[1], t, p); }
void ScratchDownloadCommand::SetParameter3(uint8_t t, float p) { SetParameter(OFFSET_PARAMETER[2], t, p); }
void ScratchDownloadCommand::SetParameter4(uint8_t t, float p) { SetParameter(OFFSET_PARAMETER[3], t, p); }

// Takes the four value bytes in the order given, with no float conversion; they must be low byte
// first if ParameterValue is to read them back.
void ScratchDownloadCommand::SetParameter1(uint8_t parameterType, const std::array<uint8_t, 4>& parameterBytes) {
    _bytes[OFFSET_PARAMETER[0]] = parameterType;
    std::memcpy(&_bytes[OFFSET_PARAMETER[0] + 1], parameterBytes.data(), 4);
    FillCheckSum();
}

uint8_t ScratchDownloadCommand::ParameterType(int n) const {
    // A number outside 1..4 gives 0, the same answer as a literal parameter.
    return n >= 1 && n <= 4 ? _bytes[OFFSET_PARAMETER[n - 1]] : 0;
}

float ScratchDownloadCommand::ParameterValue(int n) const {
    if (n < 1 || n > 4) return 0;
    const int o = OFFSET_PARAMETER[n - 1] + 1;
    uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) bits |= static_cast<uint32_t>(_bytes[o + i]) << (8 * i);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

void ScratchDownloadCommand::SetReturnValueSaveIndex(int16_t returnValueSaveIndex) {
    _returnValueSaveIndex = returnValueSaveIndex;
    // Going through uint16_t gives negative slots a plain bit pattern: -1 becomes FF FF.
    const auto u = static_cast<uint16_t>(returnValueSaveIndex);
    _bytes[OFFSET_SLOT] = static_cast<uint8_t>(u & 0xFF);
    _bytes[OFFSET_SLOT + 1] = static_cast<uint8_t>(u >> 8);
    FillCheckSum();
}

void ScratchDownloadCommand::WriteText(int offset, std::string_view text) {
    // The offset must not pass 40, or this subtraction wraps round to a huge size. The room is 30
    // bytes from byte 10 and 29 from byte 11. No terminator is written, and a shorter text leaves
    // the older bytes behind it unchanged.
    const size_t room = COMMAND_BYTES_LENGTH - static_cast<size_t>(offset);
    const size_t n = text.size() < room ? text.size() : room;
    std::memcpy(&_bytes[offset], text.data(), n);
}

void ScratchDownloadCommand::SetProgramName(std::string_view programName) {
    // The name replaces parameter 1 from its type byte on. A name of more than 24 bytes also
    // covers byte 34, which is why CreateProgramNameCommand sets the index first.
    WriteText(OFFSET_NAME, Utf16LowBytes(programName));
    FillCheckSum();
}

void ScratchDownloadCommand::SetSoundName(std::string_view soundName) {
    WriteText(OFFSET_TEXT, engine::Utf8ToAscii(soundName));
    FillCheckSum();
}

void ScratchDownloadCommand::SetDisplayText(std::string_view displayText) {
    WriteText(OFFSET_TEXT, displayText);
    FillCheckSum();
}

void ScratchDownloadCommand::FillCheckSum() {
    unsigned sum = 0;
    // The sum starts after the checksum field, so running it again gives the same result. The 36
    // bytes of at most 255 add up to 9180 at the highest, which fits in 16 bits.
    for (int i = OFFSET_INDEX; i < COMMAND_BYTES_LENGTH; ++i) sum += _bytes[i];
    _bytes[OFFSET_CHECKSUM] = static_cast<uint8_t>(sum & 0xFF);
    _bytes[OFFSET_CHECKSUM + 1] = static_cast<uint8_t>((sum >> 8) & 0xFF);
}

std::string ScratchDownloadCommand::ToString() const {
    // The index is read as signed 16 bits, so a record set to 40000 is shown as -25536, while
    // index() still answers 40000.
    const auto idx = static_cast<int16_t>(_bytes[OFFSET_INDEX] | (_bytes[OFFSET_INDEX + 1] << 8));
    std::string out;
    out.reserve(16 + _commandName.size() + COMMAND_BYTES_LENGTH * 3);
    out.append(1, '[').append(std::to_string(idx)).append("][").append(_commandName).append("][");
    out.append(BytesText(_bytes));
    out.push_back(']');
    return out;
}

std::string ScratchDownloadCommand::BytesText(const RecordBytes& bytes) {
    std::string out;
    out.reserve(COMMAND_BYTES_LENGTH * 3);
    for (int i = 0; i < COMMAND_BYTES_LENGTH; ++i) {
        if (i) out.push_back(',');
        out.push_back(HexDigit(bytes[static_cast<size_t>(i)] >> 4));
        out.push_back(HexDigit(bytes[static_cast<size_t>(i)] & 0xF));
    }
    return out;
}

// ---- frame records ----

ScratchDownloadCommand ScratchDownloadCommand::CreateHeader() {
    ScratchDownloadCommand c;
    c._commandName = "Header";
    c.SetAsHeader();
    return c;
}

ScratchDownloadCommand ScratchDownloadCommand::CreateProgramNameCommand(int index, std::string_view programName) {
    ScratchDownloadCommand c;
    c._commandName = "Program Name";
    c.SetAsCommand();
    c.SetIndex(index);
    c.SetProgramName(programName);
    return c;
}

ScratchDownloadCommand ScratchDownloadCommand::CreateEnd(int index) {
    ScratchDownloadCommand c;
    c._commandName = "End";
    c.SetAsEnd();
    c.SetIndex(index);
    return c;
}

ScratchDownloadCommand ScratchDownloadCommand::CreateCommand(int index, int functionID, uint8_t parameter1Type, int parameter1,
                                                             uint8_t parameter2Type, int parameter2, uint8_t parameter3Type,
                                                             int parameter3, uint8_t parameter4Type, int parameter4) {
    // The label stays empty for the caller to fill. Whole numbers are all exact as float only up
    // to 16777216, so larger parameters may be rounded.
    ScratchDownloadCommand c;
    c.SetAsCommand();
    c.SetIndex(index);
    c.SetFunction(functionID);
    c.SetParameter1(parameter1Type, static_cast<float>(parameter1));
    c.SetParameter2(parameter2Type, static_cast<float>(parameter2));
    c.SetParameter3(parameter3Type, static_cast<float>(parameter3));
    c.SetParameter4(parameter4Type, static_cast<float>(parameter4));
    return c;
}

ScratchDownloadCommand::ProtocalType ScratchDownloadCommand::GetProtocolType() {
    DebugUtil::MyLog("abc");
    return ProtocalType::Q0;
}

// ---- device builders ----

ScratchDownloadCommand ScratchDownloadCommand::Device(std::string_view label, int index, int functionID, int p1, int p2, int p3) {
    GetProtocolType();
    // The parameters go in as literals (type 0). The label is kept as a view, so its text must
    // outlive the record, as the string literals passed by the builders below do.
    ScratchDownloadCommand c = CreateCommand(index, functionID, 0, p1, 0, p2, 0, p3, 0, 0);
    c._commandName = label;
    return c;
}

ScratchDownloadCommand ScratchDownloadCommand::Sensor(std::string_view label, int index, int functionID, int p1, int16_t slot) {
    ScratchDownloadCommand c = Device(label, index, functionID, p1);
    c.SetReturnValueSaveIndex(slot);
    return c;
}

// Index 3, direction 1 and speed 50 give 30 02 at bytes 8..9 (560 is hex 230), 1.0 as 00 00 80 3F
// at 11..14 and 50.0 as 00 00 48 42 at 16..19.
ScratchDownloadCommand ScratchDownloadCommand::GetMovementCommand(int index, int direction, int speed) {
    return Device("Scratch_Move", index, FUNCTION_MOVE, direction, speed);
}
ScratchDownloadCommand ScratchDownloadCommand::GetRotateCommand(int index, int direction, int speed) {
    return Device("Scratch_Rotate", index, FUNCTION_ROTATE, direction, speed);
}
ScratchDownloadCommand ScratchDownloadCommand::GetRotateAndDelayCommand(int index, int direction, int speed, int time) {
    return Device("Scratch_RotateAndDelay", index, FUNCTION_ROTATE_AND_DELAY, direction, speed, time);
}
ScratchDownloadCommand ScratchDownloadCommand::GetStopMovementCommand(int index) {
    return Device("Scratch_StopMovement", index, FUNCTION_STOP_MOVEMENT);
}
// Builders that pass function code 0 differ only in their parameters, slot or text and in the
// label, which is not part of the 40 bytes. GetAspirationStopCommand and GetStopPlayCommand
// therefore give identical bytes for the same index.
ScratchDownloadCommand ScratchDownloadCommand::GetNeckVerticalCommand(int index, int angle) {
    return Device("Scratch_NeckVertical", index, 0, angle);
}
ScratchDownloadCommand ScratchDownloadCommand::GetNeckHorizontalCommand(int index, int angle) {
    return Device("Scratch_NeckHorizontal", index, FUNCTION_NECK_HORIZONTAL, angle);
}
ScratchDownloadCommand ScratchDownloadCommand::GetAspirationStartCommand(int index, int power) {
    return Device("Scratch_AspirationStart", index, 0, power);
}
ScratchDownloadCommand ScratchDownloadCommand::GetAspirationStopCommand(int index) {
    return Device("Scratch_AspirationStop", index, 0);
}
ScratchDownloadCommand ScratchDownloadCommand::GetSpeakerCommand(int index, std::string_view soundName) {
    // The name goes in last because it lies over the parameters that Device writes.
    ScratchDownloadCommand c = Device("Scratch_Speaker", index, FUNCTION_SPEAKER);
    c.SetSoundName(soundName);
    return c;
}
ScratchDownloadCommand ScratchDownloadCommand::GetSpeakerAnimalCommand(int index, int soundIndex) {
    return Device("Scratch_Speaker_Animal", index, 0, soundIndex);
}
ScratchDownloadCommand ScratchDownloadCommand::GetSpeakerInstrumentCommand(int index, int soundIndex) {
    return Device("Scratch_Speaker_Instrument", index, 0, soundIndex);
}
ScratchDownloadCommand ScratchDownloadCommand::GetSpeakerIntroductionCommand(int index, int soundIndex) {
    return Device("Scratch_Speaker_Introduction", index, 0, soundIndex);
}
ScratchDownloadCommand ScratchDownloadCommand::GetStopPlayCommand(int index) { return Device("Scratch_StopPlay", index, 0); }
ScratchDownloadCommand ScratchDownloadCommand::GetEyeLedCommand(int index, int color) {
    return Device("Scratch_SetEyeLed", index, FUNCTION_EYE_LED, color);
}
ScratchDownloadCommand ScratchDownloadCommand::GetNeckLedCommand(int index, int color, int type) {
    return Device("Scratch_SetNeckLed", index, 0, color, type);
}
ScratchDownloadCommand ScratchDownloadCommand::GetBottomLedCommand(int index, int color, int type) {
    return Device("Scratch_SetBottomLed", index, 0, color, type);
}
ScratchDownloadCommand ScratchDownloadCommand::GetWheelLedCommand(int index, int color, int type) {
    return Device("Scratch_SetWheelLed", index, 0, color, type);
}
ScratchDownloadCommand ScratchDownloadCommand::GetObstaclesQ012Command(int index, int16_t slot) {
    return Sensor("Scratch_ObstaclesQ012", index, FUNCTION_OBSTACLES_Q012, 0, slot);
}
ScratchDownloadCommand ScratchDownloadCommand::GetObstaclesQ3456Command(int index, int direction, int16_t slot) {
    return Sensor("Scratch_ObstaclesQ3456", index, 0, direction, slot);
}
ScratchDownloadCommand ScratchDownloadCommand::GetObstaclesDistanceQ012Command(int index, int16_t slot) {
    return Sensor("Scratch_ObstaclesDistanceQ012", index, FUNCTION_OBSTACLES_DISTANCE_Q012, 0, slot);
}
ScratchDownloadCommand ScratchDownloadCommand::GetObstaclesDistanceQ3456Command(int index, int direction, int16_t slot) {
    return Sensor("Scratch_OnstaclesDistanceQ3456", index, 0, direction, slot);
}
ScratchDownloadCommand ScratchDownloadCommand::GetColliderCommand(int index, int direction, int16_t slot) {
    return Sensor("Scratch_Collider", index, 0, direction, slot);
}
ScratchDownloadCommand ScratchDownloadCommand::GetGreyCommand(int index, int direction, int16_t slot) {
    // A sensor index of 0 is stored as 1.0, and 4 as 5.0.
    return Sensor("Scratch_Grey", index, 0, direction + 1, slot);
}
ScratchDownloadCommand ScratchDownloadCommand::GetCompassCheckCommand(int index, int16_t slot) {
    return Sensor("Scratch_CompassCheck", index, 0, 0, slot);
}
ScratchDownloadCommand ScratchDownloadCommand::GetCompassAngleCommand(int index, int16_t slot) {
    return Sensor("Scratch_CompassAngle", index, 0, 0, slot);
}
ScratchDownloadCommand ScratchDownloadCommand::GetGyroCommand(int index, int direction, int16_t slot) {
    return Sensor("Scratch_Gyro", index, 0, direction, slot);
}
ScratchDownloadCommand ScratchDownloadCommand::GetDanglingQ3456Command(int index, int direction, int16_t slot) {
    return Sensor("Scratch_DanglingQ3456", index, 0, direction, slot);
}
ScratchDownloadCommand ScratchDownloadCommand::GetDanglingQ12Command(int index, int direction, int16_t slot) {
    return Sensor("Scratch_DanglingQ12", index, 0, direction, slot);
}
ScratchDownloadCommand ScratchDownloadCommand::GetMicrophoneCommand(int index, int time, int16_t slot) {
    return Sensor("Scratch_Microphone", index, FUNCTION_MICROPHONE, time, slot);
}
ScratchDownloadCommand ScratchDownloadCommand::GetClockResetCommand(int index, int16_t slot) {
    return Sensor("Scratch_ClockReset", index, 0, 0, slot);
}
ScratchDownloadCommand ScratchDownloadCommand::GetSystemTimeCommand(int index, int16_t slot) {
    return Sensor("Scratch_SystemTime", index, 0, 0, slot);
}
ScratchDownloadCommand ScratchDownloadCommand::GetFeelTouchQ0Command(int index, int direction, int16_t slot) {
    return Sensor("Scratch_FeelTouchQ0", index, FUNCTION_FEEL_TOUCH_Q0, direction, slot);
}
ScratchDownloadCommand ScratchDownloadCommand::GetFeelTouchQ3456Command(int index, int16_t slot) {
    return Sensor("Scratch_FeelTouchQ3456", index, 0, 0, slot);
}
ScratchDownloadCommand ScratchDownloadCommand::GetTakePhotoCommand(int index, int16_t slot) {
    return Sensor("Scratch_TakePhoto", index, 0, 0, slot);
}

ScratchDownloadCommand ScratchDownloadCommand::GetShowCommand(int index, std::string_view context) {
    // The empty label shows as [] in ToString. The text starts after parameter 1's type byte,
    // which stays 0.
    ScratchDownloadCommand c = Device("", index, 0);
    c.SetDisplayText(context);
    return c;
}

ScratchDownloadCommand ScratchDownloadCommand::GetShowRefValue(int index, int returnValueSaveIndex) {
    ScratchDownloadCommand c = Device("", index, 0);
    // Type 1 marks the value as a slot number, and it sits in parameter 1 rather than in bytes
    // 30..31, which stay 0. The cast keeps the low 16 bits, so 65535 becomes -1.
    c.SetParameter1(1, static_cast<float>(static_cast<int16_t>(returnValueSaveIndex)));
    return c;
}

// ---- control and calculation ----

ScratchDownloadCommand ScratchDownloadCommand::GetWaitTimeCommand(int index, float waitTime) {
    ScratchDownloadCommand c = CreateCommand(index, FUNCTION_WAIT_TIME, 0, 0, 0, 0, 0, 0, 0, 0);
    c._commandName = "WaitTime";
    // CreateCommand takes whole numbers, so the float is written afterwards to keep its fraction:
    // 0.5 is stored as 00 00 00 3F.
    c.SetParameter1(0, waitTime);
    return c;
}

ScratchDownloadCommand ScratchDownloadCommand::GetJumpToCommand(int index, int judgeConditionResultSavePos, int trueIndex,
                                                                int falseIndex) {
    // Only the condition is a slot; both targets are literal record indices. Slot 2 with targets 5
    // and 9 is stored as 2.0, 5.0 and 9.0.
    ScratchDownloadCommand c = CreateCommand(index, FUNCTION_JUMP, 1, judgeConditionResultSavePos, 0, trueIndex, 0, falseIndex, 0, 0);
    c._commandName = "Jump";
    return c;
}

ScratchDownloadCommand ScratchDownloadCommand::GetStepToCommand(int index, int stepToIndex) {
    ScratchDownloadCommand c = CreateCommand(index, FUNCTION_STEP_TO, 0, stepToIndex, 0, 0, 0, 0, 0, 0);
    c._commandName = "StepTo";
    return c;
}

ScratchDownloadCommand ScratchDownloadCommand::GetCalculationCommand(int index, int calculation, uint8_t parameter1IsRef,
                                                                     float parameter1, uint8_t parameter2IsRef, float parameter2,
                                                                     int16_t returnValueSaveIndex) {
    // The steps of CreateCommand are repeated here because its parameters are int and would cut
    // off the fraction of an operand.
    ScratchDownloadCommand c;
    c._commandName = "Calculation";
    c.SetAsCommand();
    c.SetIndex(index);
    c.SetFunction(FUNCTION_CALCULATION);
    c.SetParameter1(parameter1IsRef, parameter1);
    c.SetParameter2(parameter2IsRef, parameter2);
    // The operator travels as a float too: '+' is 43.0, bytes 00 00 2C 42. Slot 3 plus 1.5 into
    // slot 4 gives parameter 1 as type 1 with 3.0, parameter 2 as type 0 with 1.5, and 04 00 at
    // bytes 30..31.
    c.SetParameter3(0, static_cast<float>(calculation));
    c.SetParameter4(0, 0);
    c.SetReturnValueSaveIndex(returnValueSaveIndex);
    return c;
}

// Each use defines one public builder that fixes the operator and passes the rest on unchanged, so
// a new operator needs a code constant, a declaration in the class and one more line below.
#define BB_CALCULATION_SHORTHAND(Name, Code)                                                                   \
    ScratchDownloadCommand ScratchDownloadCommand::Name(int index, uint8_t p1IsRef, float p1, uint8_t p2IsRef, \
                                                        float p2, int16_t slot) {                              \
        return GetCalculationCommand(index, Code, p1IsRef, p1, p2IsRef, p2, slot);                             \
    }
BB_CALCULATION_SHORTHAND(GetAdditionCommand, CALC_ADD)
BB_CALCULATION_SHORTHAND(GetSubtractionCommand, CALC_SUBTRACT)
BB_CALCULATION_SHORTHAND(GetMultiplicationCommand, CALC_MULTIPLY)
BB_CALCULATION_SHORTHAND(GetDivisionCommand, CALC_DIVIDE)
BB_CALCULATION_SHORTHAND(GetCompareLessThanCommand, CALC_LESS)
BB_CALCULATION_SHORTHAND(GetCompareGreaterThanCommand, CALC_GREATER)
BB_CALCULATION_SHORTHAND(GetCompareEqualCommand, CALC_EQUAL)
#undef BB_CALCULATION_SHORTHAND

}  // namespace download
