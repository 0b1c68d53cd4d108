#pragma once
// BlockKind: one row of the block-kind catalogue (see BlockKindList.h for the list itself).
#include <cstdint>

#include "program/Instruction.h"
#include "program/InstructionItemType.h"

namespace program {

// The block families by code range.
enum class BlockFamily : uint8_t {
    Head,           // 1: the main block
    Motion,         // 1001-1008: movement, neck and suction
    SoundAndLight,  // 2001-2009
    Sensor,         // 3001-3018: sensors, timing, camera and display
    Control,        // 4001-4007: branches, waits and loops
    Operator,       // 5001-5007: arithmetic and comparison
};

// The robot family whose commands a block's records name; Any for blocks every robot runs.
enum class BlockVariant : uint8_t { Any, Q0, Q012, Q12, Q3456 };

// The rule set of a block's option lists and number fields (BlockParameterModel).
enum class BlockParameters : uint8_t {
    None,
    MoveDirectionSpeed,
    RotateDirectionSpeed,
    RotateDirectionSpeedTime,
    NeckVerticalAngle,
    NeckHorizontalAngle,
    SuctionPower,
    SoundTypeAndName,
    AnimalSound,
    InstrumentSound,
    IntroductionSound,
    EyeColor,
    LedColorAndType,
    AheadOrBehind,
    ColliderDirection,
    GreySensor,
    GyroDirection,
    DanglingDirection,
    Q12DanglingDirection,
    TouchDirection,
    RecordingTime,
    DisplayText,
    WaitTime,
    RepeatTimes,
    Operands,
    OperandsWithDivisor,
};

struct BlockKind {
    InstructionItemType type;
    const char* typeName;          // the code's enumerator name, "MoveInstructionItem"
    const char* instructionClass;  // "MovementInstuction"
    const char* instructionName;   // the class's INSTRUCTION_NAME, or nullptr
    BlockFamily family;
    BlockVariant variant;
    BlockParameters parameters;
    char calculation;              // operators: the calculation record's operator character; else 0
    InstructionPtr (*create)();    // a fresh instruction of the class, every field at its zero value

    int32_t code() const { return static_cast<int32_t>(type); }
};

}  // namespace program
