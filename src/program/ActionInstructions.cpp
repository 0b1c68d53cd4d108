/*
 * Runs the action blocks of a program: each Execute logs the block's own fields, if it has some,
 * and hands over to RunAction, which starts the instruction through the base class and schedules
 * its completion. The blocks differ in what they log and in the run length they pass:
 * ACTION_RUN_SECONDS, except for rotate-and-delay, which passes its own time field.
 */
#include "program/ActionInstructions.h"

#include "shell/DebugUtil.h"

namespace program {

using shell::DebugUtil;

namespace {
// The common run of an action block: start, then complete after its run length.
void RunAction(Instruction& self, const Instruction::OnExecuteCompleteDelegate& h, double seconds) {
    // The qualified name calls the base version directly. A plain self.Execute(h) would dispatch
    // back to the block's override, which calls RunAction again, without end.
    self.Instruction::Execute(h);
    // Comes second, so the base has received the handler before completion is scheduled, even for
    // a run length of 0.
    self.AutoCompleteAfter(seconds);
}
}  // namespace

void MovementInstuction::Execute(const OnExecuteCompleteDelegate& h) {
    // The numbers in braces are argument positions, so a field added to the text needs its
    // argument at the same place in the list.
    DebugUtil::MyLog("[MovementInstuction][direction:{0}][speed:{1}]", direction, speed);
    RunAction(*this, h, ACTION_RUN_SECONDS);
}

void RotateInstruction::Execute(const OnExecuteCompleteDelegate& h) {
    DebugUtil::MyLog("[RotateInstruction][direction:{0}][speed:{1}]", direction, speed);
    RunAction(*this, h, ACTION_RUN_SECONDS);
}

void RotateAndDelayInstruction::Execute(const OnExecuteCompleteDelegate& h) {
    DebugUtil::MyLog("[RotateAndDelayInstruction][direction:{0}][speed:{1}][time:{2}]", direction, speed, time);
    // time is a whole number of seconds widened to double: 3 becomes 3.0. No lower limit is
    // applied here, so 0 is passed on as it is.
    RunAction(*this, h, time);
}

// Only forwards to the base, so this block adds no step of its own on completion.
void RotateAndDelayInstruction::OnExecuteComplete() { Instruction::OnExecuteComplete(); }

void StopMovementInstruction::Execute(const OnExecuteCompleteDelegate& h) {
    DebugUtil::MyLog("[StopMovementInstruction]");
    // A stop block also takes up its run length, so whatever waits for its completion is held for
    // 0.2 s.
    RunAction(*this, h, ACTION_RUN_SECONDS);
}

void NeckVerticalInstruction::Execute(const OnExecuteCompleteDelegate& h) {
    DebugUtil::MyLog("[NeckVerticalInstruction][angle:{0}]", angle);
    RunAction(*this, h, ACTION_RUN_SECONDS);
}

void NeckHorizontalInstruction::Execute(const OnExecuteCompleteDelegate& h) {
    DebugUtil::MyLog("[NeckHorizontalInstruction][angle:{0}]", angle);
    RunAction(*this, h, ACTION_RUN_SECONDS);
}

void AspirationStartInstruction::Execute(const OnExecuteCompleteDelegate& h) {
    DebugUtil::MyLog("[AspirationStartInstruction][power:{0}]", power);
    RunAction(*this, h, ACTION_RUN_SECONDS);
}

void AspirationStopInstruction::Execute(const OnExecuteCompleteDelegate& h) {
    DebugUtil::MyLog("[AspirationStopInstruction]");
    RunAction(*this, h, ACTION_RUN_SECONDS);
}

void Q012SpeakerInstruction::Execute(const OnExecuteCompleteDelegate& h) {
    DebugUtil::MyLog("[Q012SpeakerInstruction][fileName:{0}]", fileName);
    RunAction(*this, h, ACTION_RUN_SECONDS);
}

void SpeakerAnimalInstruction::Execute(const OnExecuteCompleteDelegate& h) {
    DebugUtil::MyLog("[SpeakerAnimalInstruction][voiceType:{0}]", voiceType);
    RunAction(*this, h, ACTION_RUN_SECONDS);
}

void SpeakerInstrumentInstruction::Execute(const OnExecuteCompleteDelegate& h) {
    DebugUtil::MyLog("[SpeakerInstrumentInstruction][voiceType:{0}]", voiceType);
    RunAction(*this, h, ACTION_RUN_SECONDS);
}

void SpeakerIntroductionInstruction::Execute(const OnExecuteCompleteDelegate& h) {
    DebugUtil::MyLog("[SpeakerIntroductionInstruction][voiceType:{0}]", voiceType);
    RunAction(*this, h, ACTION_RUN_SECONDS);
}

void StopPlayInstruction::Execute(const OnExecuteCompleteDelegate& h) {
    DebugUtil::MyLog("[StopPlayInstruction]");
    RunAction(*this, h, ACTION_RUN_SECONDS);
}

void SetEyeLEDInstruction::Execute(const OnExecuteCompleteDelegate& h) {
    DebugUtil::MyLog("[SetEyeLEDInstruction][led_color:{0}]", led_color);
    RunAction(*this, h, ACTION_RUN_SECONDS);
}

void SetNeckLEDInstruction::Execute(const OnExecuteCompleteDelegate& h) {
    DebugUtil::MyLog("[SetNeckLEDInstruction][led_color:{0}][led_type:{1}]", led_color, led_type);
    RunAction(*this, h, ACTION_RUN_SECONDS);
}

void SetBottomLEDInstruction::Execute(const OnExecuteCompleteDelegate& h) {
    DebugUtil::MyLog("[SetBottomLEDInstruction][led_color:{0}][led_type:{1}]", led_color, led_type);
    RunAction(*this, h, ACTION_RUN_SECONDS);
}

void SetWheelLEDInstruction::Execute(const OnExecuteCompleteDelegate& h) {
    DebugUtil::MyLog("[SetWheelLEDInstruction][led_color:{0}][led_type:{1}]", led_color, led_type);
    RunAction(*this, h, ACTION_RUN_SECONDS);
}

}  // namespace program
