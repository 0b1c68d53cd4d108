#pragma once
// The block kinds, one line each. This list is the one place a kind is written down: the kind
// codes (InstructionItemType), the catalogue (BlockKindCatalogue), the instruction factory, the
// parameter models and the compiler are all built from it; a new kind is one more line here plus
// its instruction class, its parameter rules and its compile rule.
//
// BB_BLOCK_KINDS(X) calls, once per kind in code order,
//   X(code, type name, instruction class, INSTRUCTION_NAME or nullptr, family, variant, parameters, operator)
// family:     BlockFamily enumerator (the code's thousands digit)
// variant:    BlockVariant enumerator, the robot family the block's commands name (Any: every robot)
// parameters: BlockParameters enumerator, the rule set of the block's option lists and number fields
// operator:   for operators and comparisons the character of their calculation record, else 0
// Type and class names are as stored and as logged, misspellings included.

#define BB_BLOCK_KINDS(X)                                                                                                          \
    X(1, MainInstructionItem, MainProgramInstruction, "MainProgramInstruction", Head, Any, None, 0)                                 \
    X(1001, MoveInstructionItem, MovementInstuction, "MovementInstruction", Motion, Any, MoveDirectionSpeed, 0)                     \
    X(1002, RotateInstructionItem, RotateInstruction, "RotateInstruction", Motion, Any, RotateDirectionSpeed, 0)                    \
    X(1003, RotateAndDelayInstructionItem, RotateAndDelayInstruction, "RotateAndDelayInstruction", Motion, Any, RotateDirectionSpeedTime, 0) \
    X(1004, StopMovementInstructionItem, StopMovementInstruction, nullptr, Motion, Any, None, 0)                                   \
    X(1005, NeckVerticalMoveInstructionItem, NeckVerticalInstruction, nullptr, Motion, Any, NeckVerticalAngle, 0)                  \
    X(1006, NeckHorizontalInstructionItem, NeckHorizontalInstruction, nullptr, Motion, Any, NeckHorizontalAngle, 0)                \
    X(1007, AspirationStartInstructionItem, AspirationStartInstruction, nullptr, Motion, Any, SuctionPower, 0)                     \
    X(1008, AspirationStopInstructionItem, AspirationStopInstruction, nullptr, Motion, Any, None, 0)                               \
    X(2001, Q012SpeakerInstructionItem, Q012SpeakerInstruction, nullptr, SoundAndLight, Q012, SoundTypeAndName, 0)                 \
    X(2002, SpeakerAnimalInstructionItem, SpeakerAnimalInstruction, nullptr, SoundAndLight, Any, AnimalSound, 0)                   \
    X(2003, SpeakerInstrumentInstructionItem, SpeakerInstrumentInstruction, nullptr, SoundAndLight, Any, InstrumentSound, 0)       \
    X(2004, SpeakerIntroductionInstructionItem, SpeakerIntroductionInstruction, nullptr, SoundAndLight, Any, IntroductionSound, 0)  \
    X(2005, StopPlayInstructionItem, StopPlayInstruction, nullptr, SoundAndLight, Any, None, 0)                                    \
    X(2006, SetEyeLedInstructionItem, SetEyeLEDInstruction, nullptr, SoundAndLight, Any, EyeColor, 0)                              \
    X(2007, SetNeckLedInstructionItem, SetNeckLEDInstruction, nullptr, SoundAndLight, Any, LedColorAndType, 0)                     \
    X(2008, SetBottomLedInstructionItem, SetBottomLEDInstruction, nullptr, SoundAndLight, Any, LedColorAndType, 0)                 \
    X(2009, SetWheelLedInstructionItem, SetWheelLEDInstruction, nullptr, SoundAndLight, Any, LedColorAndType, 0)                   \
    X(3001, Q012ObstaclesInstructionItem, Q012ObstaclesInstruction, nullptr, Sensor, Q012, None, 0)                                \
    X(3002, ObstackesInstructionItem, ObstaclesInstruction, nullptr, Sensor, Q3456, AheadOrBehind, 0)                              \
    X(3003, Q012ObstaclesDistanceInstructionItem, Q012ObstaclesDistanceInstruction, nullptr, Sensor, Q012, None, 0)                \
    X(3004, ObstaclesDistanceInstructionItem, ObstaclesDistanceInstruction, nullptr, Sensor, Q3456, AheadOrBehind, 0)              \
    X(3005, ColliderInstructionItem, ColliderInstruction, nullptr, Sensor, Any, ColliderDirection, 0)                              \
    X(3006, GreyInstructionItem, GreyInstruction, nullptr, Sensor, Any, GreySensor, 0)                                             \
    X(3007, CompassCheckInstructionItem, CompassCheckInstruction, nullptr, Sensor, Any, None, 0)                                   \
    X(3008, CompassAngleInstructionItem, CompassAngleInstruction, nullptr, Sensor, Any, None, 0)                                   \
    X(3009, GyroInstructionItem, GyroInstruction, nullptr, Sensor, Any, GyroDirection, 0)                                          \
    X(3010, DanglingInstructionItem, DanlingInstruction, nullptr, Sensor, Q3456, DanglingDirection, 0)                             \
    X(3011, Q12DanglingInstructinItem, Q12DanlingInstruction, nullptr, Sensor, Q12, Q12DanglingDirection, 0)                       \
    X(3012, MicrophoneInstructionItem, MicrophoneInstruction, nullptr, Sensor, Any, RecordingTime, 0)                              \
    X(3013, ClockResetInstructionItem, ClockResetInstruction, nullptr, Sensor, Any, None, 0)                                       \
    X(3014, SystemTimeInstructionItem, SystemTimeInstruction, nullptr, Sensor, Any, None, 0)                                       \
    X(3015, Q0FeelTouchInstructionItem, Q0FeelTouchInstruction, nullptr, Sensor, Q0, TouchDirection, 0)                            \
    X(3016, FeelTouchInstructionItem, FeelTouchInstruction, nullptr, Sensor, Q3456, None, 0)                                       \
    X(3017, TakePhotoInstructionItem, TakePhotoInstruction, nullptr, Sensor, Any, None, 0)                                         \
    X(3018, ShowInstructionItem, ShowInstruction, nullptr, Sensor, Any, DisplayText, 0)                                            \
    X(4001, IfInstructionItem, IfInstruction, "IfInstruction", Control, Any, None, 0)                                              \
    X(4002, IfElseInstructionItem, IfElseInstruction, "IfElseInstruction", Control, Any, None, 0)                                  \
    X(4003, WaitTimeInstruction, WaitTimeInstruction, "WaitTimeInstruction", Control, Any, WaitTime, 0)                            \
    X(4004, WaitUntilInstruction, WaitUntilInstruction, "Wait Until Instruction", Control, Any, None, 0)                           \
    X(4005, RepeatInstructionItem, RepeatInstruction, "Repeat Instruction", Control, Any, None, 0)                                 \
    X(4006, RepeatTimesInstructionItem, RepeatTimesInstruction, "Repeat Times Instruction", Control, Any, RepeatTimes, 0)           \
    X(4007, RepeatUntilInstructionItem, RepeatUntilInstruction, "Repeat Until Instruction", Control, Any, None, 0)                 \
    X(5001, AdditionInstructionItem, AdditionInstruction, "AdditionInstruction", Operator, Any, Operands, '+')                      \
    X(5002, SubtractionInstructionItem, SubtractionInstruction, "SubtractionInstruction", Operator, Any, Operands, '-')             \
    X(5003, MultiplicationInstructionItem, MultiplicationInstruction, "MultiplicationInstruction", Operator, Any, Operands, '*')    \
    X(5004, DivisionInstructionItem, DivisionInstruction, "DivisionInstruction", Operator, Any, OperandsWithDivisor, '/')           \
    X(5005, CompareLessThanInstructionItem, CompareLessThanInstruction, "CompareLessThanInstruction", Operator, Any, Operands, '<') \
    X(5006, CompareEqualInstructionItem, CompareEqualInstruction, "CompareEqualInstruction", Operator, Any, Operands, 'z')          \
    X(5007, CompareGreaterThanInstructionItem, CompareGreaterThanInstruction, "CompareGreaterThanInstruction", Operator, Any, Operands, '>')
