/*
 * Runs the control-flow blocks as chains of callbacks: an Execute starts a condition, a body chain
 * or a delay and returns without waiting for it, and a later callback either completes the block
 * or schedules the next round. A condition result above 0 counts as true throughout. Blocks that
 * wait or loop keep the pending delay in a handle; they cancel it when they are started again,
 * before they schedule anew and in StopOwn, so an old timer cannot drive a newer run. A body chain
 * reports its end through the end-of-chain handler, which has to be attached before the chain
 * starts.
 */
#include "program/ControlInstructions.h"

#include "shell/DebugUtil.h"

namespace program {

using shell::DebugUtil;

// ---- MainProgramInstruction ----

void MainProgramInstruction::Execute(const OnExecuteCompleteDelegate& h) {
    DebugUtil::MyLog("[{0}]", INSTRUCTION_NAME);
    Instruction::Execute(h);
    // The flag is set before OnExecuteComplete, so whatever runs on completion already finds this
    // block finished. The other completions written out below keep the same order.
    isExecuteComplete = true;
    OnExecuteComplete();
}

// ---- IfInstruction ----

void IfInstruction::Execute(const OnExecuteCompleteDelegate& h) {
    DebugUtil::MyLog("[{0}]", INSTRUCTION_NAME);
    Instruction::Execute(h);
    // An empty condition slot gives the result 0, so the block takes the false path at once.
    if (ifConditionInstruction)
        ifConditionInstruction->Execute(Handler(&IfInstruction::OnConditionExecuteComplete));
    else
        OnConditionExecuteComplete(0);
}

void IfInstruction::OnConditionExecuteComplete(float conditionResult) {
    if (conditionResult > 0) {
        if (ifTrueInstruction) {
            // The handler is attached before Execute because a chain can end inside that very
            // call, for example a wait of 0 seconds; attached afterwards, it would miss the end.
            // Execute gets an empty handler since only the end of the whole chain matters here.
            ifTrueInstruction->SetOnSameLevelLeafNodeExecuteCompleteDelegate(ChainEndHandler(&IfInstruction::OnTrueBranchExecuteComplete));
            ifTrueInstruction->Execute({});
        } else {
            isExecuteComplete = true;
            OnExecuteComplete();
        }
    } else {
        AutoComplete();
    }
}

void IfInstruction::OnTrueBranchExecuteComplete(float) {
    isExecuteComplete = true;
    OnExecuteComplete();
}

// ---- IfElseInstruction ----

void IfElseInstruction::Execute(const OnExecuteCompleteDelegate& h) {
    DebugUtil::MyLog("[{0}]", INSTRUCTION_NAME);
    Instruction::Execute(h);
    if (ifConditionInstruction)
        ifConditionInstruction->Execute(Handler(&IfElseInstruction::OnConditionExecuteComplete));
    else
        OnConditionExecuteComplete(0);
}

// Only the chosen slot is looked at. With a result of 1 and an empty true slot the block completes
// at once, even if the false slot is filled.
void IfElseInstruction::OnConditionExecuteComplete(float conditionResult) {
    const bool pickTrue = conditionResult > 0;
    const InstructionPtr branch = pickTrue ? ifTrueInstruction : ifFalseInstruction;
    if (!branch) {
        isExecuteComplete = true;
        OnExecuteComplete();
        return;
    }
    branch->SetOnSameLevelLeafNodeExecuteCompleteDelegate(pickTrue ? ChainEndHandler(&IfElseInstruction::OnTrueBranchExecuteComplete)
                                                                   : ChainEndHandler(&IfElseInstruction::OnFalseBranchExecuteComplete));
    branch->Execute({});
}

void IfElseInstruction::OnTrueBranchExecuteComplete(float) {
    isExecuteComplete = true;
    OnExecuteComplete();
}

void IfElseInstruction::OnFalseBranchExecuteComplete(float) {
    isExecuteComplete = true;
    OnExecuteComplete();
}

// ---- WaitTimeInstruction ----

void WaitTimeInstruction::Execute(const OnExecuteCompleteDelegate& h) {
    DebugUtil::MyLog("[{0}][waitTime:{1}]", INSTRUCTION_NAME, waitTime);
    Instruction::Execute(h);
    // A delay left from an earlier run would otherwise call OnTimeUp and complete the new run too
    // early.
    delayDescr.Cancel();
    // A wait of 1.5 completes from the timer after 1.5 s, while 0 or a negative value completes
    // before Execute returns.
    if (waitTime > 0) {
        delayDescr = DelayCall(waitTime, &WaitTimeInstruction::OnTimeUp);
    } else {
        isExecuteComplete = true;
        OnExecuteComplete();
    }
}

void WaitTimeInstruction::OnTimeUp() {
    isExecuteComplete = true;
    OnExecuteComplete();
}

// Without the cancel, OnTimeUp would still fire after the stop and report a completion.
void WaitTimeInstruction::StopOwn() {
    Instruction::StopOwn();
    delayDescr.Cancel();
}

// ---- WaitUntilInstruction ----

void WaitUntilInstruction::Execute(const OnExecuteCompleteDelegate& h) {
    DebugUtil::MyLog("[{0}]", INSTRUCTION_NAME);
    Instruction::Execute(h);
    delayedCheckIfConditionDescr.Cancel();
    // Here an empty slot completes the block instead of counting as false, since a false result
    // would keep it polling for good.
    if (ifConditionInstruction)
        DelayedCheckCondition();
    else
        Complete();
}

void WaitUntilInstruction::DelayedCheckCondition() {
    DebugUtil::MyLog("Checking condition...,please wait");
    delayedCheckIfConditionDescr.Cancel();
    delayedCheckIfConditionDescr = DelayCall(CHECK_INTERVAL_SECONDS, &WaitUntilInstruction::CheckCondition);
}

void WaitUntilInstruction::CheckCondition() {
    if (!ifConditionInstruction) {  // the slot was emptied while waiting
        Complete();
        return;
    }
    // The same condition object runs again on each check, so its state from the previous check is
    // reset first.
    ifConditionInstruction->ResetExecuteState();
    ifConditionInstruction->Execute(Handler(&WaitUntilInstruction::OnConditionExecuteComplete));
}

void WaitUntilInstruction::OnConditionExecuteComplete(float conditionResult) {
    // The result is taken from the block now in the slot; the value passed in serves only when the
    // slot was emptied while the condition ran.
    const float r = ifConditionInstruction ? ifConditionInstruction->result : conditionResult;
    if (r > 0) {
        DebugUtil::MyLog("[----- Condition is true -----]");
        Complete();
    } else {
        DebugUtil::MyLog("[----- Condition is false, check again -----]");
        DelayedCheckCondition();
    }
}

void WaitUntilInstruction::Complete() {
    DebugUtil::MyLog("[Execute [{0}] Complete]", INSTRUCTION_NAME);
    isExecuteComplete = true;
    OnExecuteComplete();
}

void WaitUntilInstruction::StopOwn() {
    Instruction::StopOwn();
    delayedCheckIfConditionDescr.Cancel();
}

// ---- RepeatInstruction ----

void RepeatInstruction::Execute(const OnExecuteCompleteDelegate& h) {
    DebugUtil::MyLog("[{0}]", INSTRUCTION_NAME);
    Instruction::Execute(h);
    _delayedLoopDescr.Cancel();
    _loopCount = 0;
    if (loopInstruction) {
        OnePass();
    } else {
        DebugUtil::MyLog("[----- There is no loop intruction inside, so execute complete -----]");
        isExecuteComplete = true;
        OnExecuteComplete();
    }
}

void RepeatInstruction::OnePass() {
    if (!loopInstruction) return;  // the body was unlinked: the loop waits for a stop
    DebugUtil::MyLog("[{0}][Loop count:{1}]", INSTRUCTION_NAME, _loopCount);
    ++_loopCount;
    // This handler drives the loop and is attached anew for each pass. The one given to Execute
    // below does nothing, because the next pass must wait for the whole chain and not just for its
    // first block.
    loopInstruction->SetOnSameLevelLeafNodeExecuteCompleteDelegate(ChainEndHandler(&RepeatInstruction::OnOnceLoopExecuteComplete));
    loopInstruction->Execute(Handler(&RepeatInstruction::OnLoopBodyExecuteComplete));
}

// The next pass goes through a delay and is not called directly: a body that ends within its own
// Execute would otherwise nest OnePass calls without end.
void RepeatInstruction::OnOnceLoopExecuteComplete(float) {
    _delayedLoopDescr.Cancel();
    _delayedLoopDescr = DelayCall(LOOP_INTERVAL_SECONDS, &RepeatInstruction::OnePass);
}

void RepeatInstruction::StopOwn() {
    Instruction::StopOwn();
    _delayedLoopDescr.Cancel();
}

// ---- RepeatTimesInstruction ----

void RepeatTimesInstruction::Execute(const OnExecuteCompleteDelegate& h) {
    DebugUtil::MyLog("[Executing][{0}][Times:{1}]", INSTRUCTION_NAME, times);
    Instruction::Execute(h);
    _delayedLoopDescr.Cancel();
    _loopCount = 0;
    if (loopInstruction)
        OnePass();
    else
        Complete();
}

// The count goes up before the test. With times = 3 the body runs at counts 1, 2 and 3, and a
// fourth call finds 3 < 4 and completes; so the 0.2 s pause also follows the last pass and
// LoopCount() ends at 4. With times = 0 the first call already finds 0 < 1. A body unlinked
// between passes completes this loop.
void RepeatTimesInstruction::OnePass() {
    ++_loopCount;
    DebugUtil::MyLog("[{0}][-----[Current Loop Index]/[Loop Count]:{1}/{2} -----]", INSTRUCTION_NAME, _loopCount, times);
    if (times < _loopCount || !loopInstruction) {
        DebugUtil::MyLog("[{0}][----- Loop Complete -----]", INSTRUCTION_NAME);
        Complete();
        return;
    }
    loopInstruction->SetOnSameLevelLeafNodeExecuteCompleteDelegate(ChainEndHandler(&RepeatTimesInstruction::OnOnceLoopExecuteComplete));
    loopInstruction->Execute(Handler(&RepeatTimesInstruction::OnLoopBodyExecuteComplete));
}

void RepeatTimesInstruction::OnOnceLoopExecuteComplete(float) {
    _delayedLoopDescr.Cancel();
    _delayedLoopDescr = DelayCall(LOOP_INTERVAL_SECONDS, &RepeatTimesInstruction::OnePass);
}

void RepeatTimesInstruction::Complete() {
    DebugUtil::MyLog("[----- {0} Execute Complete -----]", INSTRUCTION_NAME);
    isExecuteComplete = true;
    OnExecuteComplete();
}

void RepeatTimesInstruction::StopOwn() {
    Instruction::StopOwn();
    _delayedLoopDescr.Cancel();
}

// ---- RepeatUntilInstruction ----

void RepeatUntilInstruction::Execute(const OnExecuteCompleteDelegate& h) {
    DebugUtil::MyLog("[Holm][{0}]", INSTRUCTION_NAME);
    Instruction::Execute(h);
    // The reset must come before ConditionPass, which returns at once on a positive result; a
    // leftover one would end the loop after a single pass without asking the condition.
    _conditionResult = 0;
    _loopCount = 0;
    _delayedConditionDescr.Cancel();
    _delayedLoopDescr.Cancel();
    if (!ifConditionInstruction) {
        DebugUtil::MyLog("[Holm][----- There is no condition intruction inside, so execute complete -----]");
        Complete();
    } else if (!loopInstruction) {
        DebugUtil::MyLog("[Holm][----- There is no loop intruction inside, so execute complete -----]");
        Complete();
    } else {
        // From here two activities run side by side and meet only in _conditionResult. If the
        // condition is true at once, BodyPass still runs, which gives the guaranteed first pass.
        ConditionPass();
        BodyPass();
    }
}

void RepeatUntilInstruction::ConditionPass() {
    // The first positive result is final for this run: polling ends, and a condition that turns
    // false again later is not noticed.
    if (_conditionResult > 0 || !ifConditionInstruction) return;
    DebugUtil::MyLog("[Holm][{0}][----- Executing Condition -----]", INSTRUCTION_NAME);
    ifConditionInstruction->Execute(Handler(&RepeatUntilInstruction::OnConditionExecuteComplete));
}

// A true result does not interrupt the body; it is only stored for OnOnceLoopExecuteComplete to
// find. A false one asks again after 0.1 s.
void RepeatUntilInstruction::OnConditionExecuteComplete(float conditionResult) {
    _conditionResult = conditionResult;
    DebugUtil::MyLog("[Holm][{0}][----- Condition Result : {1} -----]", INSTRUCTION_NAME, conditionResult > 0 ? "TRUE" : "FALSE");
    _delayedConditionDescr.Cancel();
    if (conditionResult <= 0)
        _delayedConditionDescr = DelayCall(POLL_INTERVAL_SECONDS, &RepeatUntilInstruction::ConditionPass);
}

void RepeatUntilInstruction::BodyPass() {
    if (!loopInstruction) return;  // the body was unlinked: the loop waits for a stop
    DebugUtil::MyLog("[Holm][{0}][----- Loop count:{1} -----]", INSTRUCTION_NAME, _loopCount);
    ++_loopCount;
    loopInstruction->SetOnSameLevelLeafNodeExecuteCompleteDelegate(ChainEndHandler(&RepeatUntilInstruction::OnOnceLoopExecuteComplete));
    loopInstruction->Execute(Handler(&RepeatUntilInstruction::OnLoopBodyExecuteComplete));
}

void RepeatUntilInstruction::OnOnceLoopExecuteComplete(float) {
    DebugUtil::MyLog("[Holm][OnOnceLoopExecuteComplete](_conditionResult == {0})", _conditionResult);
    _delayedLoopDescr.Cancel();
    if (_conditionResult > 0)
        Complete();
    else
        _delayedLoopDescr = DelayCall(POLL_INTERVAL_SECONDS, &RepeatUntilInstruction::BodyPass);
}

void RepeatUntilInstruction::Complete() {
    _delayedConditionDescr.Cancel();
    _delayedLoopDescr.Cancel();
    DebugUtil::MyLog("[Holm][{0}][----- Condition is true, execute complete -----]", INSTRUCTION_NAME);
    isExecuteComplete = true;
    OnExecuteComplete();
}

// Both delays have to go: either one left pending would start the condition or the body again
// after the stop.
void RepeatUntilInstruction::StopOwn() {
    Instruction::StopOwn();
    _delayedConditionDescr.Cancel();
    _delayedLoopDescr.Cancel();
}

}  // namespace program
