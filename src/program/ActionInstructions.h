#pragma once
// Action blocks: movement, neck, suction, sound and lights. In a live run an action block does
// not talk to the robot: it stays running for its run length (0.2 s; the rotate-and-delay block
// `time` seconds, unscaled clock) and completes with result 0. The parameter fields are written
// by the blocks and passed on unchanged to the compiler.
#include <string>

#include "program/Instruction.h"

namespace program {

// Declares one action instruction class: kind code, class name and its own fields.
#define BB_ACTION_INSTRUCTION(Cls, Type, ...)                                              \
    class Cls final : public Instruction {                                                 \
    public:                                                                                \
        __VA_ARGS__                                                                        \
        InstructionItemType ItemType() const override { return InstructionItemType::Type; } \
        const char* ClassName() const override { return #Cls; }                            \
        void Execute(const OnExecuteCompleteDelegate& onExecuteCompleteHandler = {}) override; \
    };

BB_ACTION_INSTRUCTION(MovementInstuction, MoveInstructionItem,
                      static constexpr const char* INSTRUCTION_NAME = InstructionNameOf(InstructionItemType::MoveInstructionItem);
                      int direction = 0; int speed = 0;)
BB_ACTION_INSTRUCTION(RotateInstruction, RotateInstructionItem,
                      static constexpr const char* INSTRUCTION_NAME = InstructionNameOf(InstructionItemType::RotateInstructionItem);
                      int direction = 0; int speed = 0;)
BB_ACTION_INSTRUCTION(StopMovementInstruction, StopMovementInstructionItem)
BB_ACTION_INSTRUCTION(NeckVerticalInstruction, NeckVerticalMoveInstructionItem,
                      static constexpr int defaultAngle = 0;
                      int angle = 0;)
BB_ACTION_INSTRUCTION(NeckHorizontalInstruction, NeckHorizontalInstructionItem, int angle = 0;)
BB_ACTION_INSTRUCTION(AspirationStartInstruction, AspirationStartInstructionItem, int power = 0;)
BB_ACTION_INSTRUCTION(AspirationStopInstruction, AspirationStopInstructionItem)
// fileName: the sound's name, e.g. "dongwu_p2".
BB_ACTION_INSTRUCTION(Q012SpeakerInstruction, Q012SpeakerInstructionItem, std::string fileName;)
BB_ACTION_INSTRUCTION(SpeakerAnimalInstruction, SpeakerAnimalInstructionItem, int voiceType = 0;)
BB_ACTION_INSTRUCTION(SpeakerInstrumentInstruction, SpeakerInstrumentInstructionItem, int voiceType = 0;)
BB_ACTION_INSTRUCTION(SpeakerIntroductionInstruction, SpeakerIntroductionInstructionItem, int voiceType = 0;)
BB_ACTION_INSTRUCTION(StopPlayInstruction, StopPlayInstructionItem)
BB_ACTION_INSTRUCTION(SetEyeLEDInstruction, SetEyeLedInstructionItem, int led_color = 0;)
BB_ACTION_INSTRUCTION(SetNeckLEDInstruction, SetNeckLedInstructionItem, int led_color = 0; int led_type = 0;)
BB_ACTION_INSTRUCTION(SetBottomLEDInstruction, SetBottomLedInstructionItem, int led_color = 0; int led_type = 0;)
BB_ACTION_INSTRUCTION(SetWheelLEDInstruction, SetWheelLedInstructionItem, int led_color = 0; int led_type = 0;)

#undef BB_ACTION_INSTRUCTION

// Runs for `time` seconds (not 0.2 s).
class RotateAndDelayInstruction final : public Instruction {
public:
    static constexpr const char* INSTRUCTION_NAME = InstructionNameOf(InstructionItemType::RotateAndDelayInstructionItem);
    int direction = 0;
    int speed = 0;
    int time = 0;  // seconds

    InstructionItemType ItemType() const override { return InstructionItemType::RotateAndDelayInstructionItem; }
    const char* ClassName() const override { return "RotateAndDelayInstruction"; }
    void Execute(const OnExecuteCompleteDelegate& onExecuteCompleteHandler = {}) override;

protected:
    void OnExecuteComplete() override;
};

// Run length of the action blocks other than rotate-and-delay, seconds.
inline constexpr double ACTION_RUN_SECONDS = 0.2;

}  // namespace program
