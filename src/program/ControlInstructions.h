#pragma once
// Control-flow instructions: the main block, branches, waits and loops. Each container starts
// the chain in its slot with an end-of-chain handler of its own and learns from it that the
// chain has finished. Loop passes follow each other after 0.2 s (repeat-until: 0.1 s), the
// wait-until condition is checked every 0.2 s; these delays run on the scaled clock.
#include "program/Instruction.h"

namespace program {

// The root of every program: completes at once and starts the program chain.
class MainProgramInstruction final : public Instruction {
public:
    static constexpr const char* INSTRUCTION_NAME = InstructionNameOf(InstructionItemType::MainInstructionItem);
    InstructionItemType ItemType() const override { return InstructionItemType::MainInstructionItem; }
    const char* ClassName() const override { return "MainProgramInstruction"; }
    void Execute(const OnExecuteCompleteDelegate& onExecuteCompleteHandler = {}) override;
};

class IfInstruction final : public Instruction {
public:
    static constexpr const char* INSTRUCTION_NAME = InstructionNameOf(InstructionItemType::IfInstructionItem);
    InstructionItemType ItemType() const override { return InstructionItemType::IfInstructionItem; }
    const char* ClassName() const override { return "IfInstruction"; }
    void Execute(const OnExecuteCompleteDelegate& onExecuteCompleteHandler = {}) override;

private:
    void OnConditionExecuteComplete(float conditionResult);
    void OnTrueBranchExecuteComplete(float branchResult);
};

class IfElseInstruction final : public Instruction {
public:
    static constexpr const char* INSTRUCTION_NAME = InstructionNameOf(InstructionItemType::IfElseInstructionItem);
    InstructionItemType ItemType() const override { return InstructionItemType::IfElseInstructionItem; }
    const char* ClassName() const override { return "IfElseInstruction"; }
    void Execute(const OnExecuteCompleteDelegate& onExecuteCompleteHandler = {}) override;

private:
    void OnConditionExecuteComplete(float conditionResult);
    void OnTrueBranchExecuteComplete(float branchResult);
    void OnFalseBranchExecuteComplete(float branchResult);
};

class WaitTimeInstruction final : public Instruction {
public:
    static constexpr const char* INSTRUCTION_NAME = InstructionNameOf(InstructionItemType::WaitTimeInstruction);
    float waitTime = 0;  // seconds
    engine::DelayHandle delayDescr;

    InstructionItemType ItemType() const override { return InstructionItemType::WaitTimeInstruction; }
    const char* ClassName() const override { return "WaitTimeInstruction"; }
    void Execute(const OnExecuteCompleteDelegate& onExecuteCompleteHandler = {}) override;

protected:
    void StopOwn() override;

private:
    void OnTimeUp();
};

class WaitUntilInstruction final : public Instruction {
public:
    static constexpr const char* INSTRUCTION_NAME = InstructionNameOf(InstructionItemType::WaitUntilInstruction);
    static constexpr double CHECK_INTERVAL_SECONDS = 0.2;
    engine::DelayHandle delayedCheckIfConditionDescr;

    InstructionItemType ItemType() const override { return InstructionItemType::WaitUntilInstruction; }
    const char* ClassName() const override { return "WaitUntilInstruction"; }
    void Execute(const OnExecuteCompleteDelegate& onExecuteCompleteHandler = {}) override;

protected:
    void StopOwn() override;

private:
    void DelayedCheckCondition();
    void CheckCondition();
    void OnConditionExecuteComplete(float conditionResult);
    void Complete();
};

// Forever: with a body it never completes; only a stop ends it.
class RepeatInstruction final : public Instruction {
public:
    static constexpr const char* INSTRUCTION_NAME = InstructionNameOf(InstructionItemType::RepeatInstructionItem);
    static constexpr double LOOP_INTERVAL_SECONDS = 0.2;

    InstructionItemType ItemType() const override { return InstructionItemType::RepeatInstructionItem; }
    const char* ClassName() const override { return "RepeatInstruction"; }
    void Execute(const OnExecuteCompleteDelegate& onExecuteCompleteHandler = {}) override;
    int LoopCount() const { return _loopCount; }

protected:
    void StopOwn() override;

private:
    void OnePass();
    void OnOnceLoopExecuteComplete(float bodyResult);
    void OnLoopBodyExecuteComplete(float) {}

    engine::DelayHandle _delayedLoopDescr;
    int _loopCount = 0;
};

// Runs the body `times` passes (none when times <= 0).
class RepeatTimesInstruction final : public Instruction {
public:
    static constexpr const char* INSTRUCTION_NAME = InstructionNameOf(InstructionItemType::RepeatTimesInstructionItem);
    static constexpr double LOOP_INTERVAL_SECONDS = 0.2;
    int times = 0;

    InstructionItemType ItemType() const override { return InstructionItemType::RepeatTimesInstructionItem; }
    const char* ClassName() const override { return "RepeatTimesInstruction"; }
    void Execute(const OnExecuteCompleteDelegate& onExecuteCompleteHandler = {}) override;
    int LoopCount() const { return _loopCount; }

protected:
    void StopOwn() override;

private:
    void OnePass();
    void OnOnceLoopExecuteComplete(float bodyResult);
    void OnLoopBodyExecuteComplete(float) {}
    void Complete();

    engine::DelayHandle _delayedLoopDescr;
    int _loopCount = 0;
};

// Polls its condition alongside the body; the pass during which the condition became true
// finishes, then the loop completes. At least one pass runs.
class RepeatUntilInstruction final : public Instruction {
public:
    static constexpr const char* INSTRUCTION_NAME = InstructionNameOf(InstructionItemType::RepeatUntilInstructionItem);
    static constexpr double POLL_INTERVAL_SECONDS = 0.1;

    InstructionItemType ItemType() const override { return InstructionItemType::RepeatUntilInstructionItem; }
    const char* ClassName() const override { return "RepeatUntilInstruction"; }
    void Execute(const OnExecuteCompleteDelegate& onExecuteCompleteHandler = {}) override;
    int LoopCount() const { return _loopCount; }
    float ConditionResult() const { return _conditionResult; }

protected:
    void StopOwn() override;

private:
    void ConditionPass();
    void OnConditionExecuteComplete(float conditionResult);
    void BodyPass();
    void OnOnceLoopExecuteComplete(float bodyResult);
    void OnLoopBodyExecuteComplete(float) {}
    void Complete();

    engine::DelayHandle _delayedConditionDescr;
    engine::DelayHandle _delayedLoopDescr;
    float _conditionResult = 0;
    int _loopCount = 0;
};

}  // namespace program
