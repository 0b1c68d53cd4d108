#include "program/InstructionFactory.h"

#include "program/ActionInstructions.h"
#include "program/ControlInstructions.h"
#include "program/OperatorInstructions.h"
#include "program/SensorInstructions.h"

namespace program {

namespace {
struct KindEntry {
    InstructionItemType type;
    const char* name;
    InstructionPtr (*create)();
};

template <typename T>
InstructionPtr Make() {
    return Instruction::Create<T>();
}

#define BB_KIND(Enumerator, Cls) {InstructionItemType::Enumerator, #Enumerator, &Make<Cls>}
const KindEntry kKinds[] = {
    BB_KIND(MainInstructionItem, MainProgramInstruction),
    BB_KIND(MoveInstructionItem, MovementInstuction),
    BB_KIND(RotateInstructionItem, RotateInstruction),
    BB_KIND(RotateAndDelayInstructionItem, RotateAndDelayInstruction),
    BB_KIND(StopMovementInstructionItem, StopMovementInstruction),
    BB_KIND(NeckVerticalMoveInstructionItem, NeckVerticalInstruction),
    BB_KIND(NeckHorizontalInstructionItem, NeckHorizontalInstruction),
    BB_KIND(AspirationStartInstructionItem, AspirationStartInstruction),
    BB_KIND(AspirationStopInstructionItem, AspirationStopInstruction),
    BB_KIND(Q012SpeakerInstructionItem, Q012SpeakerInstruction),
    BB_KIND(SpeakerAnimalInstructionItem, SpeakerAnimalInstruction),
    BB_KIND(SpeakerInstrumentInstructionItem, SpeakerInstrumentInstruction),
    BB_KIND(SpeakerIntroductionInstructionItem, SpeakerIntroductionInstruction),
    BB_KIND(StopPlayInstructionItem, StopPlayInstruction),
    BB_KIND(SetEyeLedInstructionItem, SetEyeLEDInstruction),
    BB_KIND(SetNeckLedInstructionItem, SetNeckLEDInstruction),
    BB_KIND(SetBottomLedInstructionItem, SetBottomLEDInstruction),
    BB_KIND(SetWheelLedInstructionItem, SetWheelLEDInstruction),
    BB_KIND(Q012ObstaclesInstructionItem, Q012ObstaclesInstruction),
    BB_KIND(ObstackesInstructionItem, ObstaclesInstruction),
    BB_KIND(Q012ObstaclesDistanceInstructionItem, Q012ObstaclesDistanceInstruction),
    BB_KIND(ObstaclesDistanceInstructionItem, ObstaclesDistanceInstruction),
    BB_KIND(ColliderInstructionItem, ColliderInstruction),
    BB_KIND(GreyInstructionItem, GreyInstruction),
    BB_KIND(CompassCheckInstructionItem, CompassCheckInstruction),
    BB_KIND(CompassAngleInstructionItem, CompassAngleInstruction),
    BB_KIND(GyroInstructionItem, GyroInstruction),
    BB_KIND(DanglingInstructionItem, DanlingInstruction),
    BB_KIND(Q12DanglingInstructinItem, Q12DanlingInstruction),
    BB_KIND(MicrophoneInstructionItem, MicrophoneInstruction),
    BB_KIND(ClockResetInstructionItem, ClockResetInstruction),
    BB_KIND(SystemTimeInstructionItem, SystemTimeInstruction),
    BB_KIND(Q0FeelTouchInstructionItem, Q0FeelTouchInstruction),
    BB_KIND(FeelTouchInstructionItem, FeelTouchInstruction),
    BB_KIND(TakePhotoInstructionItem, TakePhotoInstruction),
    BB_KIND(ShowInstructionItem, ShowInstruction),
    BB_KIND(IfInstructionItem, IfInstruction),
    BB_KIND(IfElseInstructionItem, IfElseInstruction),
    BB_KIND(WaitTimeInstruction, WaitTimeInstruction),
    BB_KIND(WaitUntilInstruction, WaitUntilInstruction),
    BB_KIND(RepeatInstructionItem, RepeatInstruction),
    BB_KIND(RepeatTimesInstructionItem, RepeatTimesInstruction),
    BB_KIND(RepeatUntilInstructionItem, RepeatUntilInstruction),
    BB_KIND(AdditionInstructionItem, AdditionInstruction),
    BB_KIND(SubtractionInstructionItem, SubtractionInstruction),
    BB_KIND(MultiplicationInstructionItem, MultiplicationInstruction),
    BB_KIND(DivisionInstructionItem, DivisionInstruction),
    BB_KIND(CompareLessThanInstructionItem, CompareLessThanInstruction),
    BB_KIND(CompareEqualInstructionItem, CompareEqualInstruction),
    BB_KIND(CompareGreaterThanInstructionItem, CompareGreaterThanInstruction),
};
#undef BB_KIND

const KindEntry* Find(InstructionItemType type) {
    for (const auto& k : kKinds)
        if (k.type == type) return &k;
    return nullptr;
}
}  // namespace

bool IsInstructionItemType(int32_t code) { return Find(static_cast<InstructionItemType>(code)) != nullptr; }

const char* InstructionItemTypeName(InstructionItemType type) {
    const KindEntry* k = Find(type);
    return k ? k->name : "";
}

InstructionPtr InstructionFactory::Create(InstructionItemType type) {
    const KindEntry* k = Find(type);
    return k ? k->create() : nullptr;
}

InstructionPtr InstructionFactory::Create(int32_t code) { return Create(static_cast<InstructionItemType>(code)); }

}  // namespace program
