#pragma once
// Sensor and special blocks. In a live run a sensor block sends nothing: it listens on the
// proxy's reply list (ScratchProgrammingProxy::onReceivedScratchCallbackDelegate) and completes
// with the value of the first reply whose messID equals its cacheMessId, or with 0 when its
// time-out (3 s for the grey block, 1 s for the others, unscaled clock) expires first. It stops
// listening when it completes and when it is stopped, so no later reply reaches a finished or
// stopped block. Nothing assigns cacheMessId; it stays 0.
#include <memory>
#include <string>

#include "program/Instruction.h"

namespace protocol {
class ScratchReceive;
}

namespace program {

// Time-outs of the sensor blocks, seconds.
inline constexpr double GREY_TIMEOUT_SECONDS = 3.0;
inline constexpr double SENSOR_TIMEOUT_SECONDS = 1.0;

// Declares one sensor instruction class: kind code, time-out and its own fields.
#define BB_SENSOR_INSTRUCTION(Cls, Type, Timeout, ...)                                      \
    class Cls final : public Instruction {                                                  \
    public:                                                                                 \
        __VA_ARGS__                                                                         \
        static constexpr double TIMEOUT_SECONDS = Timeout;                                  \
        ~Cls() override;                                                                    \
        InstructionItemType ItemType() const override { return InstructionItemType::Type; }  \
        const char* ClassName() const override { return #Cls; }                             \
        void Execute(const OnExecuteCompleteDelegate& onExecuteCompleteHandler = {}) override; \
        /* Whether the block listens on the proxy's reply list right now. */                 \
        bool IsListening() const;                                                           \
                                                                                            \
    protected:                                                                              \
        void OnExecuteComplete() override;                                                  \
        void StopOwn() override;                                                            \
                                                                                            \
    private:                                                                                \
        void OnReceiveScratchCallbackHandler(std::shared_ptr<protocol::ScratchReceive> scratchReceive); \
    };

BB_SENSOR_INSTRUCTION(Q012ObstaclesInstruction, Q012ObstaclesInstructionItem, SENSOR_TIMEOUT_SECONDS,
                      int cacheMessId = 0;)
BB_SENSOR_INSTRUCTION(ObstaclesInstruction, ObstackesInstructionItem, SENSOR_TIMEOUT_SECONDS,
                      int direction = 0; int cacheMessId = 0;)
BB_SENSOR_INSTRUCTION(Q012ObstaclesDistanceInstruction, Q012ObstaclesDistanceInstructionItem, SENSOR_TIMEOUT_SECONDS,
                      int cacheMessId = 0;)
BB_SENSOR_INSTRUCTION(ObstaclesDistanceInstruction, ObstaclesDistanceInstructionItem, SENSOR_TIMEOUT_SECONDS,
                      int direction = 0; int cacheMessId = 0;)
BB_SENSOR_INSTRUCTION(ColliderInstruction, ColliderInstructionItem, SENSOR_TIMEOUT_SECONDS,
                      int direction = 0; int cacheMessId = 0;)
// index: the position chosen in the grey block's list, from 0 (the download record carries index + 1).
BB_SENSOR_INSTRUCTION(GreyInstruction, GreyInstructionItem, GREY_TIMEOUT_SECONDS,
                      int index = 0; int cacheMessId = 0;)
BB_SENSOR_INSTRUCTION(CompassCheckInstruction, CompassCheckInstructionItem, SENSOR_TIMEOUT_SECONDS,
                      int cacheMessId = 0;)
BB_SENSOR_INSTRUCTION(CompassAngleInstruction, CompassAngleInstructionItem, SENSOR_TIMEOUT_SECONDS,
                      int cacheMessId = 0;)
BB_SENSOR_INSTRUCTION(GyroInstruction, GyroInstructionItem, SENSOR_TIMEOUT_SECONDS,
                      int direction = 0; int cacheMessId = 0;)
BB_SENSOR_INSTRUCTION(DanlingInstruction, DanglingInstructionItem, SENSOR_TIMEOUT_SECONDS,
                      int direction = 0; int cacheMessId = 0;)
BB_SENSOR_INSTRUCTION(Q12DanlingInstruction, Q12DanglingInstructinItem, SENSOR_TIMEOUT_SECONDS,
                      int direction = 0; int cacheMessId = 0;)
// time: seconds of recording.
BB_SENSOR_INSTRUCTION(MicrophoneInstruction, MicrophoneInstructionItem, SENSOR_TIMEOUT_SECONDS,
                      int time = 0; int cacheMessId = 0;)
BB_SENSOR_INSTRUCTION(ClockResetInstruction, ClockResetInstructionItem, SENSOR_TIMEOUT_SECONDS,
                      int cacheMessId = 0;)
BB_SENSOR_INSTRUCTION(SystemTimeInstruction, SystemTimeInstructionItem, SENSOR_TIMEOUT_SECONDS,
                      int cacheMessId = 0;)
BB_SENSOR_INSTRUCTION(Q0FeelTouchInstruction, Q0FeelTouchInstructionItem, SENSOR_TIMEOUT_SECONDS,
                      int cacheMessId = 0; int direction = 0;)
BB_SENSOR_INSTRUCTION(FeelTouchInstruction, FeelTouchInstructionItem, SENSOR_TIMEOUT_SECONDS,
                      int cacheMessId = 0;)
BB_SENSOR_INSTRUCTION(TakePhotoInstruction, TakePhotoInstructionItem, SENSOR_TIMEOUT_SECONDS,
                      int cacheMessId = 0;)
// context: the text to show. A reporter in operand1Instruction is shown instead by downloads;
// a live run neither evaluates it nor shows anything.
BB_SENSOR_INSTRUCTION(ShowInstruction, ShowInstructionItem, SENSOR_TIMEOUT_SECONDS,
                      int cacheMessId = 0; std::string context;)

#undef BB_SENSOR_INSTRUCTION

}  // namespace program
