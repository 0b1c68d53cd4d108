#pragma once
// Instruction: one block of a program, as the live run, the compiler and the editor see it.
//
// A program is a tree of instructions held together by seven links (condition, true branch,
// false branch, loop body, operand 1, operand 2, successor). The links own what they point to
// (shared_ptr); the blocks rewrite them before every run and compile, so a slot emptied by an
// edit holds no stale reference. Instructions must live in a shared_ptr (Create<T>()): delayed
// calls and hand-overs hold them weakly, so a destroyed instruction is never called back.
//
// A live run is asynchronous: Execute starts it; a time-out, a robot reply or the completion of
// the children completes it later; OnExecuteComplete tells the listeners and starts the
// successor. Containers learn that a chain they started has finished through the end-of-chain
// callback, which is handed along the chain and invoked by its last instruction. Hand-overs go
// through HandOver, so a chain of instructions that complete at once does not nest calls.
// StopRecursively cancels everything pending below an instruction and returns it to idle; the
// walk is iterative. Results are 32-bit floats; greater than 0 counts as true.
#include <cstdint>
#include <memory>

#include "platform/engine/core/CallbackList.h"
#include "platform/engine/core/Delegate.h"
#include "platform/engine/time/FrameLoop.h"
#include "program/InstructionItemType.h"

namespace program {

class Instruction;
using InstructionPtr = std::shared_ptr<Instruction>;

class Instruction : public std::enable_shared_from_this<Instruction> {
public:
    // No arguments, no result: a run of the instruction starts.
    using OnExecuteStartDelegate = engine::Delegate<void()>;
    // The run completed with `result` (0 when the instruction is stopped).
    using OnExecuteCompleteDelegate = engine::Delegate<void(float result)>;

    // The number of links and their standard walk order.
    enum class Link : uint8_t { Condition, IfTrue, IfFalse, Loop, Operand1, Operand2, Subsequent };
    static constexpr int LINK_COUNT = 7;

    template <typename T>
    static std::shared_ptr<T> Create() {
        return std::make_shared<T>();
    }

    Instruction() = default;
    Instruction(const Instruction&) = delete;
    Instruction& operator=(const Instruction&) = delete;
    virtual ~Instruction();

    // The block kind whose block owns an instruction of this class.
    virtual InstructionItemType ItemType() const = 0;
    // The class name ("MovementInstuction"), for log lines and tools.
    virtual const char* ClassName() const = 0;

    // ---- state ----
    bool isExecuteComplete = false;
    float result = 0;
    engine::CallbackList<void()> onExecuteStartDelegate;
    engine::CallbackList<void(float)> onExecuteCompleteDelegate;
    // The end-of-chain callback (empty = none).
    OnExecuteCompleteDelegate onSameLevelLeafNodeExecuteCompleteDelegate;

    // ---- links ----
    InstructionPtr ifConditionInstruction;
    InstructionPtr ifTrueInstruction;
    InstructionPtr ifFalseInstruction;
    InstructionPtr loopInstruction;
    InstructionPtr operand1Instruction;
    InstructionPtr operand2Instruction;
    InstructionPtr subsequentInstruction;

    // The completion handler added by the latest run start (empty = none).
    OnExecuteCompleteDelegate tmpOnExecuteCompleteHandler;

    InstructionPtr& LinkAt(Link link);
    const InstructionPtr& LinkAt(Link link) const;
    // Clears all seven links (the first step of the tree assembly).
    void ClearLinks();

    // ---- operations ----
    // Back to idle values: isExecuteComplete false, result 0.
    virtual void ResetExecuteState();
    // Starts a run; the handler (may be empty) is called once with the result when it completes.
    virtual void Execute(const OnExecuteCompleteDelegate& onExecuteCompleteHandler = {});
    // Stops this instruction and everything linked below it. The walk visits the links in the
    // standard order, children before their parent; each instruction's own part is StopOwn.
    virtual void StopRecursively();

    void SetOnSameLevelLeafNodeExecuteCompleteDelegate(OnExecuteCompleteDelegate callback);
    // Completes now (logs "Instruction AutoComplete").
    void AutoComplete();
    // Completes after `time` seconds on the unscaled clock, replacing a pending time-out.
    void AutoCompleteAfter(double time);
    void CancelAutoComplete();
    bool IsAutoCompletePending() const { return _autoCompleteDescr.IsPending(); }
    // Calls OnExecuteComplete when isExecuteComplete is already set.
    void CheckExecuteComplete();

protected:
    // Finishes a run: completion callbacks, then the successor (or the end-of-chain callback).
    // Callers set isExecuteComplete first.
    virtual void OnExecuteComplete();
    // This instruction's part of a stop: cancels the time-out, resets the state, drops the run's
    // handler and tells the remaining completion listeners 0. Overrides call the base first.
    virtual void StopOwn();

    // A call of `method` on this instruction after `seconds` on the scaled clock; it is dropped
    // when the instruction is gone.
    template <typename T>
    engine::DelayHandle DelayCall(double seconds, void (T::*method)()) {
        std::weak_ptr<Instruction> self = weak_from_this();
        return engine::FrameLoop::Main().Delay(seconds, [self, method] {
            if (auto p = self.lock()) (static_cast<T*>(p.get())->*method)();
        });
    }

    // A completion handler that calls `method` on this instruction. Handlers made from the same
    // instruction and method compare equal, so a list holds one of them at most once; the
    // handler holds the instruction weakly and does nothing once it is gone.
    template <typename T>
    OnExecuteCompleteDelegate Handler(void (T::*method)(float)) {
        std::weak_ptr<Instruction> self = weak_from_this();
        return OnExecuteCompleteDelegate::Keyed(this, MethodKey(&method, sizeof(method)), [self, method](float r) {
            if (auto p = self.lock()) (static_cast<T*>(p.get())->*method)(r);
        });
    }
    static uint64_t MethodKey(const void* bytes, size_t size);

    // An end-of-chain handler for the chain this instruction starts now: it calls `method` only
    // while this run is still going (not complete, not stopped or restarted since). The callback
    // stays on the chain's first instruction after the run, so a later run of that chain alone
    // (a tapped block) must not finish this instruction again.
    template <typename T>
    OnExecuteCompleteDelegate ChainEndHandler(void (T::*method)(float)) {
        std::weak_ptr<Instruction> self = weak_from_this();
        const uint64_t generation = _runGeneration;
        return OnExecuteCompleteDelegate::Keyed(this, MethodKey(&method, sizeof(method)), [self, method, generation](float r) {
            auto p = self.lock();
            if (!p || p->isExecuteComplete || p->_runGeneration != generation) return;
            (static_cast<T*>(p.get())->*method)(r);
        });
    }

    // Counts run starts and stops; a queued hand-over of an older run is dropped.
    uint64_t RunGeneration() const { return _runGeneration; }

private:
    engine::DelayHandle _autoCompleteDescr;
    uint64_t _runGeneration = 0;
    uint64_t _walkMark = 0;
};

}  // namespace program
