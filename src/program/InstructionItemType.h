#pragma once
// Block-kind codes. Each code names one block kind and the instruction class that block owns;
// saved projects store the code. The thousands digit groups the kinds: 1 movement and actuators,
// 2 sound and lights, 3 sensors and special blocks, 4 control blocks, 5 operators.
#include <cstdint>

namespace program {

enum class InstructionItemType : int32_t {
    MainInstructionItem = 1,

    MoveInstructionItem = 1001,
    RotateInstructionItem = 1002,
    RotateAndDelayInstructionItem = 1003,
    StopMovementInstructionItem = 1004,
    NeckVerticalMoveInstructionItem = 1005,
    NeckHorizontalInstructionItem = 1006,
    AspirationStartInstructionItem = 1007,
    AspirationStopInstructionItem = 1008,

    Q012SpeakerInstructionItem = 2001,
    SpeakerAnimalInstructionItem = 2002,
    SpeakerInstrumentInstructionItem = 2003,
    SpeakerIntroductionInstructionItem = 2004,
    StopPlayInstructionItem = 2005,
    SetEyeLedInstructionItem = 2006,
    SetNeckLedInstructionItem = 2007,
    SetBottomLedInstructionItem = 2008,
    SetWheelLedInstructionItem = 2009,

    Q012ObstaclesInstructionItem = 3001,
    ObstackesInstructionItem = 3002,
    Q012ObstaclesDistanceInstructionItem = 3003,
    ObstaclesDistanceInstructionItem = 3004,
    ColliderInstructionItem = 3005,
    GreyInstructionItem = 3006,
    CompassCheckInstructionItem = 3007,
    CompassAngleInstructionItem = 3008,
    GyroInstructionItem = 3009,
    DanglingInstructionItem = 3010,
    Q12DanglingInstructinItem = 3011,
    MicrophoneInstructionItem = 3012,
    ClockResetInstructionItem = 3013,
    SystemTimeInstructionItem = 3014,
    Q0FeelTouchInstructionItem = 3015,
    FeelTouchInstructionItem = 3016,
    TakePhotoInstructionItem = 3017,
    ShowInstructionItem = 3018,

    IfInstructionItem = 4001,
    IfElseInstructionItem = 4002,
    WaitTimeInstruction = 4003,
    WaitUntilInstruction = 4004,
    RepeatInstructionItem = 4005,
    RepeatTimesInstructionItem = 4006,
    RepeatUntilInstructionItem = 4007,

    AdditionInstructionItem = 5001,
    SubtractionInstructionItem = 5002,
    MultiplicationInstructionItem = 5003,
    DivisionInstructionItem = 5004,
    CompareLessThanInstructionItem = 5005,
    CompareEqualInstructionItem = 5006,
    CompareGreaterThanInstructionItem = 5007,
};

// Whether `code` is one of the codes above.
bool IsInstructionItemType(int32_t code);

// The enumerator's name ("MoveInstructionItem"), or "" for an unknown code.
const char* InstructionItemTypeName(InstructionItemType type);

}  // namespace program
