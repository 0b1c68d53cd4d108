#include "program/ScratchProgrammingProxy.h"

#include "protocol/RunControlMessages.h"
#include "shell/DebugUtil.h"

namespace program {

using shell::DebugUtil;

void ScratchProgrammingProxy::OnReceivedScratchCallback(ScratchReceivePtr scratchReceive) {
    if (onReceivedScratchCallbackDelegate.Empty()) {
        DebugUtil::MyLog("onReceivedScratchCallbackDelegate is null");
        return;
    }
    DebugUtil::MyLog("onReceivedScratchCallbackDelegate is not null");
    if (!scratchReceive) {
        DebugUtil::MyLog("scratchReceive is null");
        return;
    }
    // Over a snapshot: handlers unsubscribe themselves while the list is being invoked.
    onReceivedScratchCallbackDelegate.Invoke(scratchReceive);
}

bool ScratchProgrammingProxy::IsInstructionChainExecuteComplete(const Instruction* instruction) {
    if (!instruction || !instruction->isExecuteComplete) return true;
    for (const Instruction* i = instruction; i; i = i->subsequentInstruction.get())
        if (!i->isExecuteComplete) return false;
    return true;
}

}  // namespace program
