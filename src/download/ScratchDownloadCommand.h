#pragma once
// ScratchDownloadCommand: one 40-byte record of a download file, and the builders that fill it
// for each kind of block.
//
// Layout (little-endian; floats IEEE-754 single):
//   0..1   55 AA
//   2..3   checksum: 16-bit sum of bytes 4..39 (recomputed by every setter)
//   4..5   record index
//   6..7   kind: "AP" header, "CD" command, "ED" end
//   8..9   function code (low 16 bits); the end record has 55 00
//   10/11, 15/16, 20/21, 25/26   parameter 1..4: type byte (0 literal, 1 value slot), float
//   30..31 value slot that receives the record's result
//   34     low 8 bits of (index + 1); the header has 6
// Text overlays (written after the parameters, over them): the program name from byte 10 (one
// byte per UTF-16 code unit, its low 8 bits), the sound name from byte 11 (ASCII, "?" for
// anything else) and the display text from byte 11 (UTF-8). Text that does not fit is cut at
// byte 39.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace download {

class ScratchDownloadCommand {
public:
    static constexpr int COMMAND_BYTES_LENGTH = 40;
    using RecordBytes = std::array<uint8_t, COMMAND_BYTES_LENGTH>;

    enum class ProtocalType : int { Q0 = 0, Q12 = 1, Q3456 = 3 };

    // Function codes this system emits.
    static constexpr int FUNCTION_WAIT_TIME = 3;
    static constexpr int FUNCTION_CALCULATION = 21;
    static constexpr int FUNCTION_JUMP = 22;
    static constexpr int FUNCTION_STEP_TO = 24;
    static constexpr int FUNCTION_MOVE = 560;
    static constexpr int FUNCTION_ROTATE = 561;
    static constexpr int FUNCTION_ROTATE_AND_DELAY = 562;
    static constexpr int FUNCTION_STOP_MOVEMENT = 563;
    static constexpr int FUNCTION_NECK_HORIZONTAL = 564;
    static constexpr int FUNCTION_EYE_LED = 565;
    static constexpr int FUNCTION_OBSTACLES_Q012 = 566;
    static constexpr int FUNCTION_OBSTACLES_DISTANCE_Q012 = 567;
    static constexpr int FUNCTION_MICROPHONE = 568;
    static constexpr int FUNCTION_FEEL_TOUCH_Q0 = 569;
    static constexpr int FUNCTION_SPEAKER = 570;

    // Operator codes of calculation records (parameter 3): ASCII of the operator character.
    static constexpr int CALC_ADD = 43;       // '+'
    static constexpr int CALC_SUBTRACT = 45;  // '-'
    static constexpr int CALC_MULTIPLY = 42;  // '*'
    static constexpr int CALC_DIVIDE = 47;    // '/'
    static constexpr int CALC_LESS = 60;      // '<'
    static constexpr int CALC_GREATER = 62;   // '>'
    static constexpr int CALC_EQUAL = 122;    // 'z'

    // 40 zero bytes with 55 AA in front.
    ScratchDownloadCommand();

    // ---- instance operations (each ends with FillCheckSum) ----
    void SetAsHeader();
    void SetAsCommand();
    void SetAsEnd();
    void SetIndex(int index);
    void SetFunction(int functionID);
    void SetParameter1(uint8_t parameterType, float parameter);
    void SetParameter2(uint8_t parameterType, float parameter);
    void SetParameter3(uint8_t parameterType, float parameter);
    void SetParameter4(uint8_t parameterType, float parameter);
    void SetParameter1(uint8_t parameterType, const std::array<uint8_t, 4>& parameterBytes);
    void SetReturnValueSaveIndex(int16_t returnValueSaveIndex);
    void SetProgramName(std::string_view programName);
    void SetSoundName(std::string_view soundName);
    void SetDisplayText(std::string_view displayText);
    void FillCheckSum();
    // "[index][label][55,AA,...]" with the index read from bytes 4..5.
    std::string ToString() const;

    const RecordBytes& Bytes() const { return _bytes; }
    // The 40 bytes as uppercase two-digit hex values joined by "," ("55,AA,97,...").
    static std::string BytesText(const RecordBytes& bytes);
    int index() const { return _index; }
    int16_t returnValueSaveIndex() const { return _returnValueSaveIndex; }
    std::string_view commandName() const { return _commandName; }

    // Reads back parameter n (1..4).
    uint8_t ParameterType(int n) const;
    float ParameterValue(int n) const;

    // ---- records of the file frame ----
    static ScratchDownloadCommand CreateHeader();
    static ScratchDownloadCommand CreateProgramNameCommand(int index, std::string_view programName);
    static ScratchDownloadCommand CreateEnd(int index);
    static ScratchDownloadCommand CreateCommand(int index, int functionID, uint8_t parameter1Type, int parameter1,
                                                uint8_t parameter2Type, int parameter2, uint8_t parameter3Type,
                                                int parameter3, uint8_t parameter4Type, int parameter4);

    // Logs "abc" and answers Q0; the device builders call it and build the same record whatever
    // it answers.
    static ProtocalType GetProtocolType();
    static bool IsCerida() { return false; }

    // ---- device builders ----
    static ScratchDownloadCommand GetMovementCommand(int index, int direction, int speed);
    static ScratchDownloadCommand GetRotateCommand(int index, int direction, int speed);
    static ScratchDownloadCommand GetRotateAndDelayCommand(int index, int direction, int speed, int time);
    static ScratchDownloadCommand GetStopMovementCommand(int index);
    static ScratchDownloadCommand GetNeckVerticalCommand(int index, int angle);
    static ScratchDownloadCommand GetNeckHorizontalCommand(int index, int angle);
    static ScratchDownloadCommand GetAspirationStartCommand(int index, int power);
    static ScratchDownloadCommand GetAspirationStopCommand(int index);
    static ScratchDownloadCommand GetSpeakerCommand(int index, std::string_view soundName);
    static ScratchDownloadCommand GetSpeakerAnimalCommand(int index, int soundIndex);
    static ScratchDownloadCommand GetSpeakerInstrumentCommand(int index, int soundIndex);
    static ScratchDownloadCommand GetSpeakerIntroductionCommand(int index, int soundIndex);
    static ScratchDownloadCommand GetStopPlayCommand(int index);
    static ScratchDownloadCommand GetEyeLedCommand(int index, int color);
    static ScratchDownloadCommand GetNeckLedCommand(int index, int color, int type);
    static ScratchDownloadCommand GetBottomLedCommand(int index, int color, int type);
    static ScratchDownloadCommand GetWheelLedCommand(int index, int color, int type);
    static ScratchDownloadCommand GetObstaclesQ012Command(int index, int16_t returnValueSaveIndex);
    static ScratchDownloadCommand GetObstaclesQ3456Command(int index, int direction, int16_t returnValueSaveIndex);
    static ScratchDownloadCommand GetObstaclesDistanceQ012Command(int index, int16_t returnValueSaveIndex);
    static ScratchDownloadCommand GetObstaclesDistanceQ3456Command(int index, int direction, int16_t returnValueSaveIndex);
    static ScratchDownloadCommand GetColliderCommand(int index, int direction, int16_t returnValueSaveIndex);
    // `direction` is the grey block's sensor index; the record carries it plus one.
    static ScratchDownloadCommand GetGreyCommand(int index, int direction, int16_t returnValueSaveIndex);
    static ScratchDownloadCommand GetCompassCheckCommand(int index, int16_t returnValueSaveIndex);
    static ScratchDownloadCommand GetCompassAngleCommand(int index, int16_t returnValueSaveIndex);
    static ScratchDownloadCommand GetGyroCommand(int index, int direction, int16_t returnValueSaveIndex);
    static ScratchDownloadCommand GetDanglingQ3456Command(int index, int direction, int16_t returnValueSaveIndex);
    static ScratchDownloadCommand GetDanglingQ12Command(int index, int direction, int16_t returnValueSaveIndex);
    static ScratchDownloadCommand GetMicrophoneCommand(int index, int time, int16_t returnValueSaveIndex);
    static ScratchDownloadCommand GetClockResetCommand(int index, int16_t returnValueSaveIndex);
    static ScratchDownloadCommand GetSystemTimeCommand(int index, int16_t returnValueSaveIndex);
    static ScratchDownloadCommand GetFeelTouchQ0Command(int index, int direction, int16_t returnValueSaveIndex);
    static ScratchDownloadCommand GetFeelTouchQ3456Command(int index, int16_t returnValueSaveIndex);
    static ScratchDownloadCommand GetTakePhotoCommand(int index, int16_t returnValueSaveIndex);
    static ScratchDownloadCommand GetShowCommand(int index, std::string_view context);
    static ScratchDownloadCommand GetShowRefValue(int index, int returnValueSaveIndex);

    // ---- control and calculation ----
    static ScratchDownloadCommand GetWaitTimeCommand(int index, float waitTime);
    // Parameter 1 (type 1): the condition's slot; the robot continues at trueIndex when the slot
    // holds a value > 0, else at falseIndex.
    static ScratchDownloadCommand GetJumpToCommand(int index, int judgeConditionResultSavePos, int trueIndex, int falseIndex);
    static ScratchDownloadCommand GetStepToCommand(int index, int stepToIndex);
    // p1 (op p3) p2 stored in the record's slot. A parameter with IsRef = 1 holds a slot number.
    static ScratchDownloadCommand GetCalculationCommand(int index, int calculation, uint8_t parameter1IsRef, float parameter1,
                                                        uint8_t parameter2IsRef, float parameter2, int16_t returnValueSaveIndex);
    static ScratchDownloadCommand GetAdditionCommand(int index, uint8_t parameter1IsRef, float parameter1, uint8_t parameter2IsRef,
                                                     float parameter2, int16_t returnValueSaveIndex);
    static ScratchDownloadCommand GetSubtractionCommand(int index, uint8_t parameter1IsRef, float parameter1, uint8_t parameter2IsRef,
                                                        float parameter2, int16_t returnValueSaveIndex);
    static ScratchDownloadCommand GetMultiplicationCommand(int index, uint8_t parameter1IsRef, float parameter1,
                                                           uint8_t parameter2IsRef, float parameter2, int16_t returnValueSaveIndex);
    static ScratchDownloadCommand GetDivisionCommand(int index, uint8_t parameter1IsRef, float parameter1, uint8_t parameter2IsRef,
                                                     float parameter2, int16_t returnValueSaveIndex);
    static ScratchDownloadCommand GetCompareLessThanCommand(int index, uint8_t parameter1IsRef, float parameter1,
                                                            uint8_t parameter2IsRef, float parameter2, int16_t returnValueSaveIndex);
    static ScratchDownloadCommand GetCompareGreaterThanCommand(int index, uint8_t parameter1IsRef, float parameter1,
                                                               uint8_t parameter2IsRef, float parameter2, int16_t returnValueSaveIndex);
    static ScratchDownloadCommand GetCompareEqualCommand(int index, uint8_t parameter1IsRef, float parameter1,
                                                         uint8_t parameter2IsRef, float parameter2, int16_t returnValueSaveIndex);

private:
    // A command record with label, index, function and the integer parameters (the others 0).
    static ScratchDownloadCommand Device(std::string_view label, int index, int functionID, int p1 = 0, int p2 = 0, int p3 = 0);
    static ScratchDownloadCommand Sensor(std::string_view label, int index, int functionID, int p1, int16_t slot);
    void SetParameter(int offset, uint8_t parameterType, float parameter);
    void WriteFloat(int offset, float value);
    // Writes `text` from `offset`, at most up to byte 39.
    void WriteText(int offset, std::string_view text);

    std::string_view _commandName;  // a label literal, for log lines only
    int _index = 0;
    int16_t _returnValueSaveIndex = 0;
    RecordBytes _bytes{};
};

}  // namespace download
