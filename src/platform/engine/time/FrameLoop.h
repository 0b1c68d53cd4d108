#pragma once
// FrameLoop: the one frame loop of the app.
//
// Step(dt) runs one frame, in this order:
//   1. advance the clock (scaled dt clamped to maximumDeltaTime; real time by realDt);
//   2. run calls posted from other threads (Post), in the order posted;
//   3. fire due delayed calls in due order (scaled clock, then unscaled); calls scheduled while
//      firing wait for the next frame;
//   4. resume routines whose wait is over;
//   5. advance tweens;
//   6. Start for components new since the last frame, then Update;
//   7. fixed steps: for each fixedDeltaTime of scaled time elapsed, FixedUpdate and the
//      physics hooks;
//   8. LateUpdate, then Start for the components made during this frame (drawn started; their
//      first Update is the next frame's);
//   9. end of frame: WaitForEndOfFrame routines, end-of-frame hooks, then pending Destroy.
// The scene's parts of a frame (Start, Update, FixedUpdate, LateUpdate, Destroy) are what the
// scene registered with SetScene; the loop itself knows nothing of scenes. A registered scene and
// the reset listeners survive Reset, so systems that keep a hook (physics, the event system) put
// it back and stay on after a loop reset without a scene reset.
// Tests drive it with Step(dt); the app with RunRealtime(fps, ...). Everything but Post and
// the realtime reading runs on the frame-loop thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/engine/time/Clock.h"
#include "platform/engine/time/Routine.h"

namespace engine {

enum class TimeKind : uint8_t { Scaled, Unscaled, Realtime };

struct DelayState;

// Cancels a delayed call. Copies share the call; a default handle does nothing.
class DelayHandle {
public:
    DelayHandle() = default;
    explicit DelayHandle(std::shared_ptr<DelayState> s) : _s(std::move(s)) {}
    void Cancel();
    bool IsPending() const;

private:
    std::shared_ptr<DelayState> _s;
};

enum class LoopPhase : uint8_t { PreUpdate, Update, FixedUpdate, PhysicsStep, LateUpdate, EndOfFrame };

class FrameLoop {
public:
    static FrameLoop& Main();

    FrameLoop();
    ~FrameLoop();
    FrameLoop(const FrameLoop&) = delete;
    FrameLoop& operator=(const FrameLoop&) = delete;

    // Clears the clock, delayed calls, routines, tweens, hooks and posted calls (tests start clean).
    void Reset();

    // One frame of dt seconds; real time advances by the same dt.
    void Step(double dt) { Step(dt, dt); }
    void Step(double dt, double realDt);
    // Steps `count` frames of dt each.
    void StepFrames(int count, double dt);
    // Steps frames of dt until `seconds` of scaled time have passed.
    void Advance(double seconds, double dt = 0.02);

    // Drives the loop from the system clock at targetFps until keepRunning() is false.
    void RunRealtime(double targetFps, const std::function<bool()>& keepRunning);

    Clock& clock() { return _clock; }
    const Clock& clock() const { return _clock; }
    bool InFrame() const { return _inFrame; }

    // A call after `seconds` on the given clock (0 = next frame).
    DelayHandle Delay(double seconds, std::function<void()> fn, TimeKind kind = TimeKind::Scaled);
    size_t PendingDelayCount() const;

    // Runs fn on the frame-loop thread at the start of the next frame. Any thread.
    void Post(std::function<void()> fn);

    // Routines (see Routine.h). owner may be null.
    RoutineHandle StartRoutine(Routine routine, const void* owner = nullptr);
    void StopRoutine(RoutineHandle handle);
    void StopRoutinesOf(const void* owner);
    bool IsRunning(RoutineHandle handle) const;
    size_t RoutineCount() const;

    // Systems (physics, tweens, UI) hook into phases. Returns an id for RemoveHook. Reset removes
    // every hook.
    uint64_t AddHook(LoopPhase phase, std::function<void()> fn);
    void RemoveHook(uint64_t id);

    // The scene's part of each frame; an empty function is skipped. Kept across Reset.
    struct SceneSteps {
        std::function<void()> start;        // Start for new components
        std::function<void()> update;       // Update
        std::function<void()> fixedUpdate;  // FixedUpdate, once per fixed step
        std::function<void()> lateUpdate;   // LateUpdate
        std::function<void()> endOfFrame;   // pending Destroy
    };
    void SetScene(SceneSteps steps);

    // Called at the end of every Reset, after the hooks are gone, in the order added: a system
    // whose hook the reset removed registers it again here. Listeners are kept across Reset.
    uint64_t AddResetListener(std::function<void()> fn);
    void RemoveResetListener(uint64_t id);

    // Internal: used by the awaiters.
    void SuspendOn(Routine::Handle h, RoutineWait wait);

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
    Clock _clock;
    bool _inFrame = false;

    void ResumeRoutines(bool endOfFrame);
    void FireDelayed();
    void RunHooks(LoopPhase phase);
};

}  // namespace engine
