/*
 * Drives one instruction through a run: Execute resets it and registers the handler, completion
 * reports the result, and the successor or the end-of-chain callback follows through HandOver. A
 * generation counter, raised by each start and each stop, ties a queued step to the run that made
 * it, so a late one drops out. Stopping and destruction walk the links with explicit lists instead
 * of recursion, since a chain may be long.
 */
#include "program/Instruction.h"

#include <utility>
#include <vector>

#include "program/HandOver.h"
#include "shell/DebugUtil.h"

namespace program {

using shell::DebugUtil;

namespace {
// The first mark is 1, so the initial _walkMark of 0 matches no walk. A fresh value per walk means
// old marks need no clearing.
uint64_t NextWalkMark() {
    static uint64_t mark = 0;
    return ++mark;
}
}  // namespace

Instruction::~Instruction() {
    _autoCompleteDescr.Cancel();
    // Release a long chain without one nested destructor call per instruction: children that
    // only this tree holds are unlinked here, one at a time.
    std::vector<InstructionPtr> release;
    for (int i = 0; i < LINK_COUNT; ++i) {
        auto& l = LinkAt(static_cast<Link>(i));
        if (l) release.push_back(std::move(l));
    }
    while (!release.empty()) {
        InstructionPtr p = std::move(release.back());
        release.pop_back();
        // A count of 1 means only this local pointer is left, so the links can be taken and p dies
        // childless at the end of the round. An instruction held elsewhere keeps its links for its
        // other owner.
        if (p.use_count() == 1) {
            for (int i = 0; i < LINK_COUNT; ++i) {
                auto& l = p->LinkAt(static_cast<Link>(i));
                if (l) release.push_back(std::move(l));
            }
        }
    }
}

InstructionPtr& Instruction::LinkAt(Link link) {
    switch (link) {
        case Link::Condition: return ifConditionInstruction;
        case Link::IfTrue: return ifTrueInstruction;
        case Link::IfFalse: return ifFalseInstruction;
        case Link::Loop: return loopInstruction;
        case Link::Operand1: return operand1Instruction;
        case Link::Operand2: return operand2Instruction;
        // Leaves the switch for the shared return below, so every path yields a slot. The result
        // is a reference, which lets callers move from it or reset it.
        case Link::Subsequent: break;
    }
    return subsequentInstruction;
}

const InstructionPtr& Instruction::LinkAt(Link link) const {
    return const_cast<Instruction*>(this)->LinkAt(link);
}

void Instruction::ClearLinks() {
    for (int i = 0; i < LINK_COUNT; ++i) LinkAt(static_cast<Link>(i)).reset();
}

void Instruction::ResetExecuteState() {
    isExecuteComplete = false;
    result = 0;
}

void Instruction::Execute(const OnExecuteCompleteDelegate& onExecuteCompleteHandler) {
    ResetExecuteState();
    // A hand-over queued under generation 5 finds 6 after a restart and returns without telling
    // anyone.
    ++_runGeneration;
    if (onExecuteCompleteHandler) {
        // An equal handler that is still listed from an unfinished run is not added twice, so a
        // restart reports to it once.
        if (onExecuteCompleteDelegate.Empty() || !onExecuteCompleteDelegate.Contains(onExecuteCompleteHandler)) {
            onExecuteCompleteDelegate.Add(onExecuteCompleteHandler);
            tmpOnExecuteCompleteHandler = onExecuteCompleteHandler;
        }
    } else {
        tmpOnExecuteCompleteHandler = {};
    }
    if (!onExecuteStartDelegate.Empty()) onExecuteStartDelegate.Invoke();
}

void Instruction::OnExecuteComplete() {
    DebugUtil::MyLog("onExcuteComplete");
    // The listeners as they stand now; they are called even though the run's handler is taken
    // out below before a queued hand-over gets its turn.
    auto listeners = onExecuteCompleteDelegate.GetSnapshot();
    const float r = result;
    const uint64_t generation = _runGeneration;
    std::weak_ptr<Instruction> weakSelf = weak_from_this();
    HandOver::Run([weakSelf, generation, listeners, r] {
        auto self = weakSelf.lock();
        if (!self || self->_runGeneration != generation) return;  // stopped or restarted since
        for (const auto& d : *listeners)
            if (d) d(r);
        // A listener may also have restarted the instruction; going on would start the successor
        // for a run that is over.
        if (self->_runGeneration != generation) return;  // a listener stopped the run
        if (auto next = self->subsequentInstruction) {
            // Passed on before the successor starts, because it may complete at once and need the
            // callback. Only the instruction without a successor invokes it, with its own result.
            next->onSameLevelLeafNodeExecuteCompleteDelegate = self->onSameLevelLeafNodeExecuteCompleteDelegate;
            next->Execute({});
        } else if (self->onSameLevelLeafNodeExecuteCompleteDelegate) {
            // The local copy stays valid if the callback replaces or clears the member while it
            // runs.
            auto endOfChain = self->onSameLevelLeafNodeExecuteCompleteDelegate;
            endOfChain(r);
        }
    });
    if (tmpOnExecuteCompleteHandler) onExecuteCompleteDelegate.Remove(tmpOnExecuteCompleteHandler);
}

void Instruction::StopRecursively() {
    // Post-order walk in the standard link order, without recursion. The walk holds every
    // instruction it visits, and a mark keeps a (malformed) cyclic tree from looping.
    struct Frame {
        Instruction* node;
        int next;
    };
    const uint64_t mark = NextWalkMark();
    std::vector<InstructionPtr> hold;
    std::vector<Frame> stack;
    // Marking the start as well keeps a link that leads back to it from being followed.
    _walkMark = mark;
    stack.push_back({this, 0});
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next < LINK_COUNT) {
            // The index moves on before the child is pushed, so this frame resumes at its next
            // link. The push may reallocate the stack, so top must not be used after it.
            const InstructionPtr& link = top.node->LinkAt(static_cast<Link>(top.next++));
            if (link && link->_walkMark != mark) {
                link->_walkMark = mark;
                hold.push_back(link);
                stack.push_back({link.get(), 0});
            }
            continue;
        }
        Instruction* node = top.node;
        stack.pop_back();
        node->StopOwn();
    }
}

void Instruction::StopOwn() {
    // The time-out goes first and the generation rises before any listener is called, so neither
    // can finish the stopped run. The run's handler is removed before the 0 is sent, so a parent
    // waiting on this instruction does not take the stop for a result.
    CancelAutoComplete();
    ResetExecuteState();
    ++_runGeneration;
    if (tmpOnExecuteCompleteHandler) onExecuteCompleteDelegate.Remove(tmpOnExecuteCompleteHandler);
    tmpOnExecuteCompleteHandler = {};
    if (!onExecuteCompleteDelegate.Empty()) onExecuteCompleteDelegate.Invoke(0.0f);
}

void Instruction::SetOnSameLevelLeafNodeExecuteCompleteDelegate(OnExecuteCompleteDelegate callback) {
    onSameLevelLeafNodeExecuteCompleteDelegate = std::move(callback);
}

void Instruction::AutoComplete() {
    isExecuteComplete = true;
    DebugUtil::MyLog("Instruction AutoComplete");
    OnExecuteComplete();
}

void Instruction::AutoCompleteAfter(double time) {
    // Without this an earlier, shorter time-out would still fire and complete the instruction too
    // soon.
    CancelAutoComplete();
    std::weak_ptr<Instruction> weakSelf = weak_from_this();
    _autoCompleteDescr = engine::FrameLoop::Main().Delay(
        time,
        [weakSelf] {
            if (auto self = weakSelf.lock()) self->AutoComplete();
        },
        engine::TimeKind::Unscaled);
}

void Instruction::CancelAutoComplete() {
    _autoCompleteDescr.Cancel();
    _autoCompleteDescr = {};
}

void Instruction::CheckExecuteComplete() {
    // The flag stays set, so each call on a completed instruction hands over again.
    if (isExecuteComplete) OnExecuteComplete();
}

}  // namespace program

namespace program {

// The hash serves as the method half of a handler's identity; the instruction's address is the
// other half.
uint64_t Instruction::MethodKey(const void* bytes, size_t size) {
    // FNV-1a over the bytes of a member-function pointer.
    uint64_t h = 1469598103934665603ull;
    const auto* b = static_cast<const unsigned char*>(bytes);
    for (size_t i = 0; i < size; ++i) {
        h ^= b[i];
        h *= 1099511628211ull;
    }
    return h;
}

}  // namespace program
