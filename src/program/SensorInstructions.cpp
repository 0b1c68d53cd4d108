/*
 * Gives the sensor instructions one shared way of waiting for a robot value. Execute puts a
 * handler on the reply list of the proxy and starts a timeout; a reply with the awaited message id
 * stores the result and completes the instruction. Completion, stopping and destruction each take
 * the handler off the list again. A handler is identified by the address of its instruction
 * together with a fixed key, so it can be found and removed without keeping the delegate that was
 * added.
 */
#include "program/SensorInstructions.h"

#include <type_traits>

#include "program/ScratchProgrammingProxy.h"
#include "protocol/RunControlMessages.h"
#include "shell/DebugUtil.h"

namespace program {

using shell::DebugUtil;

namespace {
using ReplyDelegate = ScratchProgrammingProxy::OnReceivedScratchCallbackDelegate;
// MakeReplyHandler and ReplyHandlerKey must use the same value, otherwise neither Contains nor
// Remove would find the added handler.
constexpr uint64_t REPLY_HANDLER_KEY = 0x5265706c79ull;  // one reply handler per instruction

// The reply handler of `self`: equal for the same instruction, and a no-op once it is gone.
template <typename T>
ReplyDelegate MakeReplyHandler(T& self, void (T::*method)(std::shared_ptr<protocol::ScratchReceive>)) {
    // The list must not own the instruction, or a waiting block would never be destroyed and its
    // destructor never unsubscribe it. The instruction has to be managed by a shared_ptr already:
    // otherwise the weak pointer is empty and replies are ignored.
    std::weak_ptr<Instruction> weakSelf = self.weak_from_this();
    return ReplyDelegate::Keyed(&self, REPLY_HANDLER_KEY, [weakSelf, method](std::shared_ptr<protocol::ScratchReceive> r) {
        // The locked pointer keeps the instruction alive until the method returns, even if the
        // last other owner lets go during the call. The cast is valid because the pointer was
        // taken from a T.
        if (auto p = weakSelf.lock()) (static_cast<T*>(p.get())->*method)(std::move(r));
    });
}

// Only the identity matters for removal.
ReplyDelegate ReplyHandlerKey(const Instruction* self) { return ReplyDelegate::Keyed(self, REPLY_HANDLER_KEY, nullptr); }

void Unsubscribe(const Instruction* self) {
    // Instructions may outlive the proxy, so its absence is accepted. The call is also repeated
    // for a handler already removed, as when an instruction is destroyed after completing.
    if (auto* proxy = ScratchProgrammingProxy::instance())
        proxy->onReceivedScratchCallbackDelegate.Remove(ReplyHandlerKey(self));
}

bool Subscribed(const Instruction* self) {
    auto* proxy = ScratchProgrammingProxy::instance();
    // Without a proxy nothing counts as subscribed, so a reply handler that asks here takes no
    // value.
    return proxy && proxy->onReceivedScratchCallbackDelegate.Contains(ReplyHandlerKey(self));
}

// Adds the handler unless it is already there: a block started again while it still waits
// must not stay subscribed after it completes.
template <typename T>
void Subscribe(T& self, void (T::*method)(std::shared_ptr<protocol::ScratchReceive>)) {
    auto* proxy = ScratchProgrammingProxy::instance();
    // With no reply list to join, Execute still goes on to start its timeout.
    if (!proxy) return;
    if (proxy->onReceivedScratchCallbackDelegate.Contains(ReplyHandlerKey(&self))) return;
    proxy->onReceivedScratchCallbackDelegate.Add(MakeReplyHandler(self, method));
}
}  // namespace

// The same live behaviour for every sensor class; a few classes add a log line of their own.
#define BB_SENSOR_DEFINITIONS(Cls)                                                                 \
    Cls::~Cls() { Unsubscribe(this); }                                                             \
    bool Cls::IsListening() const { return Subscribed(this); }                                     \
    void Cls::Execute(const OnExecuteCompleteDelegate& h) {                                        \
        DebugUtil::MyLog("[" #Cls "]");                                                           \
        Instruction::Execute(h);                                                                   \
        if constexpr (std::is_same_v<Cls, CompassAngleInstruction>) DebugUtil::MyLog("注册");      \
        Subscribe(*this, &Cls::OnReceiveScratchCallbackHandler);                                   \
        AutoCompleteAfter(TIMEOUT_SECONDS);                                                        \
    }                                                                                              \
    void Cls::OnReceiveScratchCallbackHandler(std::shared_ptr<protocol::ScratchReceive> r) {      \
        /* a block that stopped listening during this delivery takes no value */                  \
        if (!r || !Subscribed(this)) return;                                                       \
        if constexpr (std::is_same_v<Cls, ObstaclesInstruction>) DebugUtil::MyLog("receive receive"); \
        DebugUtil::MyLog("[HOLM] [_cachedMessageID:{0}] [scratchReceive.messID:{1}] [scratchReceive.value:{2}]", \
                         cacheMessId, r->messID, r->value);                                        \
        if (r->messID != cacheMessId) return;                                                      \
        result = static_cast<float>(r->value);                                                     \
        CancelAutoComplete();                                                                      \
        isExecuteComplete = true;                                                                  \
        if constexpr (std::is_same_v<Cls, Q0FeelTouchInstruction>)                                 \
            DebugUtil::MyLog("Q0FeelTouch OnReceiveScratchCallBackHandler");                       \
        OnExecuteComplete();                                                                       \
    }                                                                                              \
    void Cls::OnExecuteComplete() {                                                                \
        Instruction::OnExecuteComplete();                                                          \
        Unsubscribe(this);                                                                         \
        if constexpr (std::is_same_v<Cls, FeelTouchInstruction>)                                   \
            DebugUtil::MyLog("===============feel touch complete");                                \
    }                                                                                              \
    void Cls::StopOwn() {                                                                          \
        Instruction::StopOwn();                                                                    \
        Unsubscribe(this);                                                                         \
    }

// Each class named here must declare the members the macro defines. The reply handler asks
// Subscribed first because the list is invoked over a snapshot: an earlier handler may have
// stopped this instruction while its call was still due. A reply with another id leaves the wait
// running: with cacheMessId 7, a reply numbered 6 is ignored, and one numbered 7 with value 20
// sets result to 20 and completes. CancelAutoComplete comes before completion so that the timeout
// does not complete the instruction a second time. The is_same_v branches are settled per class at
// compile time.
BB_SENSOR_DEFINITIONS(Q012ObstaclesInstruction)
BB_SENSOR_DEFINITIONS(ObstaclesInstruction)
BB_SENSOR_DEFINITIONS(Q012ObstaclesDistanceInstruction)
BB_SENSOR_DEFINITIONS(ObstaclesDistanceInstruction)
BB_SENSOR_DEFINITIONS(ColliderInstruction)
BB_SENSOR_DEFINITIONS(GreyInstruction)
BB_SENSOR_DEFINITIONS(CompassCheckInstruction)
BB_SENSOR_DEFINITIONS(CompassAngleInstruction)
BB_SENSOR_DEFINITIONS(GyroInstruction)
BB_SENSOR_DEFINITIONS(DanlingInstruction)
BB_SENSOR_DEFINITIONS(Q12DanlingInstruction)
BB_SENSOR_DEFINITIONS(MicrophoneInstruction)
BB_SENSOR_DEFINITIONS(ClockResetInstruction)
BB_SENSOR_DEFINITIONS(SystemTimeInstruction)
BB_SENSOR_DEFINITIONS(Q0FeelTouchInstruction)
BB_SENSOR_DEFINITIONS(FeelTouchInstruction)
BB_SENSOR_DEFINITIONS(TakePhotoInstruction)
BB_SENSOR_DEFINITIONS(ShowInstruction)

#undef BB_SENSOR_DEFINITIONS

}  // namespace program
