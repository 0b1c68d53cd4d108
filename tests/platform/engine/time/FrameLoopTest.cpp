/*
 * Drives the engine's main frame loop by hand and checks what runs in which frame. Tests schedule
 * delayed or posted calls, routines, hooks and tweens, then move time on with Step, StepFrames or
 * Advance and read the counters and logs that the callbacks filled. The loop is the shared
 * FrameLoop::Main(), so a time scale, hook or tween left behind is seen by whatever runs on it
 * next. Callbacks hold references or pointers to locals of the test, which must outlive the last
 * step that can run them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/scene/Component.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/time/FrameLoop.h"
#include "platform/engine/time/Tween.h"
#include "support/TestEnv.h"

using namespace engine;

namespace {
class Counter : public Component {
public:
    int updates = 0, lateUpdates = 0;
    void Update() override { ++updates; }
    void LateUpdate() override { ++lateUpdates; }
};

class FrameLoopTest : public bbtest::LoopTest {
protected:
    FrameLoop& loop = FrameLoop::Main();
};

TEST_F(FrameLoopTest, DelayedCallsFireInDueOrderAndCancelByHandle) {
    std::vector<std::string> fired;
    loop.Delay(0.05, [&] { fired.push_back("c"); });
    loop.Delay(0.01, [&] { fired.push_back("a"); });
    auto cancelled = loop.Delay(0.02, [&] { fired.push_back("x"); });
    loop.Delay(0.03, [&] { fired.push_back("b1"); });
    loop.Delay(0.03, [&] { fired.push_back("b2"); });  // same due time: order of scheduling
    cancelled.Cancel();
    EXPECT_FALSE(cancelled.IsPending());

    loop.Step(0.1);  // everything due in one frame still fires in due order
    EXPECT_EQ(fired, (std::vector<std::string>{"a", "b1", "b2", "c"}));
}

TEST_F(FrameLoopTest, DelayedCallFiresInFirstFrameAtOrAfterItsTime) {
    int fired = 0;
    double at = -1;
    loop.Delay(0.06, [&] { ++fired; at = Time::time(); });
    loop.Step(0.02);
    loop.Step(0.02);
    EXPECT_EQ(fired, 0);
    loop.Step(0.02);  // 0.02 * 3 accumulates to just under 0.06 in floating point
    EXPECT_EQ(fired, 1);
    EXPECT_NEAR(at, 0.06, 1e-9);
    loop.StepFrames(5, 0.02);
    EXPECT_EQ(fired, 1);
}

// The inner call has no delay and is due at once, yet it waits for the next frame. Otherwise a
// call that schedules itself again with zero delay would keep one Step from ending.
TEST_F(FrameLoopTest, CallScheduledWhileFiringWaitsForNextFrame) {
    int inner = 0;
    loop.Delay(0, [&] { loop.Delay(0, [&] { ++inner; }); });
    loop.Step(0.02);
    EXPECT_EQ(inner, 0);
    loop.Step(0.02);
    EXPECT_EQ(inner, 1);
}

TEST_F(FrameLoopTest, UnscaledDelayIgnoresTimeScale) {
    Time::SetTimeScale(0);
    int scaled = 0, unscaled = 0;
    loop.Delay(0.1, [&] { ++scaled; });
    loop.Delay(0.1, [&] { ++unscaled; }, TimeKind::Unscaled);
    // Ten frames of 0.02 make 0.2 s of unscaled time, well past 0.1, while scaled time stands
    // still at scale 0.
    loop.StepFrames(10, 0.02);
    EXPECT_EQ(scaled, 0);
    EXPECT_EQ(unscaled, 1);
}

// The second wait counts from the moment of the first resume, not from the start. With 0.02 the
// first mark falls at 0.02 and the next is due at 0.04, so a frame at 0.035 is too early and the
// one at 0.05 takes it.
Routine WaitThenMark(double seconds, std::vector<double>* marks) {
    co_await WaitForSeconds(seconds);
    marks->push_back(Time::time());
    co_await WaitForSeconds(seconds);
    marks->push_back(Time::time());
}

TEST_F(FrameLoopTest, RoutineWaitingResumesInFirstFrameAtOrAfterIt) {
    std::vector<double> marks;
    loop.StartRoutine(WaitThenMark(0.02, &marks));
    loop.Step(0.01);
    EXPECT_TRUE(marks.empty());
    loop.Step(0.01);  // t = 0.02
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_NEAR(marks[0], 0.02, 1e-9);
    loop.Step(0.015);  // 0.035: not yet
    EXPECT_EQ(marks.size(), 1u);
    loop.Step(0.015);  // 0.05 >= 0.04
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_NEAR(marks[1], 0.05, 1e-9);
    EXPECT_EQ(loop.RoutineCount(), 0u);
}

Routine Child(std::vector<std::string>* log) {
    log->push_back("child start");
    co_await NextFrame();
    log->push_back("child end");
}

// Awaiting Child runs it at once up to its own first wait. When it ends, the parent goes on within
// the same frame and can still reach that frame's end, so a single Step writes the last three
// entries.
Routine Parent(std::vector<std::string>* log) {
    log->push_back("parent start");
    co_await Child(log);
    log->push_back("parent after child");
    co_await WaitForEndOfFrame();
    log->push_back("end of frame");
}

TEST_F(FrameLoopTest, NestedRoutinesRunInOrder) {
    std::vector<std::string> log;
    loop.StartRoutine(Parent(&log));
    EXPECT_EQ(log, (std::vector<std::string>{"parent start", "child start"}));
    loop.Step(0.02);
    EXPECT_EQ(log, (std::vector<std::string>{"parent start", "child start", "child end", "parent after child",
                                             "end of frame"}));
}

// The count goes up before the first wait, so StartRoutine itself adds one: three frames after the
// start give 4, not 3.
Routine Forever(int* ticks) {
    for (;;) {
        ++*ticks;
        co_await NextFrame();
    }
}

TEST_F(FrameLoopTest, StoppedRoutineNeverRunsAgain) {
    int ticks = 0;
    auto h = loop.StartRoutine(Forever(&ticks));
    loop.StepFrames(3, 0.02);
    EXPECT_EQ(ticks, 4);
    loop.StopRoutine(h);
    loop.StepFrames(3, 0.02);
    EXPECT_EQ(ticks, 4);
    EXPECT_FALSE(loop.IsRunning(h));
}

// The wait comes first so that the exception is thrown inside Step and not inside StartRoutine.
Routine Throws() {
    co_await NextFrame();
    throw std::runtime_error("boom");
}

TEST_F(FrameLoopTest, ExceptionEndsOnlyThatRoutine) {
    int ticks = 0;
    loop.StartRoutine(Throws());
    loop.StartRoutine(Forever(&ticks));
    loop.StepFrames(2, 0.02);
    EXPECT_EQ(loop.RoutineCount(), 1u);
    EXPECT_EQ(ticks, 3);
}

TEST_F(FrameLoopTest, WaitForSecondsRealtimeUsesRealClock) {
    Time::SetTimeScale(0);
    std::vector<double> marks;
    // The vector is passed as a parameter because parameters are copied into the coroutine's
    // frame. A capture would live in the lambda object, a temporary that is gone before the
    // routine resumes.
    loop.StartRoutine([](std::vector<double>* m) -> Routine {
        co_await WaitForSecondsRealtime(0.1);
        m->push_back(Time::realtimeSinceStartup());
    }(&marks));
    // Four frames reach 0.08 s of real time; the fifth reaches the 0.1 that the routine waits for.
    loop.StepFrames(4, 0.02);
    EXPECT_TRUE(marks.empty());
    loop.Step(0.02);
    ASSERT_EQ(marks.size(), 1u);
}

TEST_F(FrameLoopTest, PostedCallsRunOnNextFrameInOrder) {
    std::vector<int> order;
    loop.Post([&] { order.push_back(1); });
    loop.Post([&] { order.push_back(2); });
    EXPECT_TRUE(order.empty());
    loop.Step(0.02);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST_F(FrameLoopTest, FixedStepsFollowScaledTime) {
    int steps = 0;
    loop.AddHook(LoopPhase::FixedUpdate, [&] { ++steps; });
    // The 0.01 left over is kept for later frames, which is why a frame of only 0.01 completes the
    // third step.
    loop.Step(0.05);  // two whole fixed steps of 0.02
    EXPECT_EQ(steps, 2);
    loop.Step(0.01);  // 0.06: third
    EXPECT_EQ(steps, 3);
}

// One reading of a tween from 0 to 10 that takes one second per loop: `at` is the time in seconds,
// `expected` the value last set by then.
struct TweenCase {
    Ease ease;
    int loops;
    LoopType type;
    double at;
    float expected;
};

// InOutSine at a quarter gives (1 - cos(45°)) / 2 = 0.14644661, so 1.4644661 of 10. In the second
// yoyo loop the value runs from 10 down, and a quarter of the way is 7.5.
TEST_F(FrameLoopTest, TweenValuesAtChosenTimes) {
    const TweenCase cases[] = {
        {Ease::Linear, 1, LoopType::Restart, 0.25, 2.5f},
        {Ease::Linear, 1, LoopType::Restart, 1.0, 10.0f},
        {Ease::Linear, 1, LoopType::Restart, 3.0, 10.0f},      // stays at the end value
        {Ease::InOutSine, 1, LoopType::Restart, 0.5, 5.0f},
        {Ease::InOutSine, 1, LoopType::Restart, 0.25, 1.4644661f},
        {Ease::Linear, 2, LoopType::Restart, 1.25, 2.5f},      // second loop restarts
        {Ease::Linear, 2, LoopType::Yoyo, 1.25, 7.5f},         // second loop runs back
        {Ease::Linear, 2, LoopType::Yoyo, 2.5, 0.0f},          // ends where a yoyo pair ends
    };
    for (const auto& c : cases) {
        // A tween read before its end still refers to this row's `last` and `completions`, so the
        // engine is reset before the next row steps the loop.
        bbtest::ResetEngine();
        float last = -1;
        int completions = 0;
        Tween::To(0, 10, 1.0f, [&](float v) { last = v; })
            .SetEase(c.ease)
            .SetLoops(c.loops, c.type)
            .OnComplete([&] { ++completions; });
        loop.Advance(c.at, 0.05);
        EXPECT_NEAR(last, c.expected, 1e-4) << "at " << c.at;
        bool over = c.at >= c.loops * 1.0;
        EXPECT_EQ(completions, over ? 1 : 0) << "at " << c.at;
    }
}

TEST_F(FrameLoopTest, KillAllStopsTweensOfTarget) {
    int a = 0, b = 0;
    // These two serve by their addresses alone, as the keys by which KillAll tells the tweens
    // apart.
    int target = 0, other = 0;
    Tween::To(0, 1, 1, [&](float) { ++a; }).SetTarget(&target);
    Tween::To(0, 1, 1, [&](float) { ++b; }).SetTarget(&other);
    loop.Step(0.1);
    EXPECT_EQ(Tween::KillAll(&target), 1);
    loop.Step(0.1);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
}

}  // namespace

namespace {
// `extra` is captured by value and tested on each call, so a predicate whose copy got damaged
// between frames would stay false and the routine would not resume.
engine::Routine WaitForFlag(const bool* flag, int* resumed, int extra) {
    co_await engine::WaitUntil([flag, extra] { return *flag && extra == 42; });
    ++*resumed;
}

TEST_F(FrameLoopTest, WaitUntilWithCapturingPredicateAsTemporary) {
    bool flag = false;
    int resumed = 0;
    loop.StartRoutine(WaitForFlag(&flag, &resumed, 42));
    loop.StepFrames(3, 0.02);
    EXPECT_EQ(resumed, 0);
    flag = true;
    loop.Step(0.02);
    EXPECT_EQ(resumed, 1);
}
TEST_F(FrameLoopTest, ResetKeepsTheSceneAndCallsItsListeners) {
    auto* c = GameObject::Create("counter")->AddComponent<Counter>();
    loop.Step(0.02);
    int resets = 0, hookRuns = 0;
    const uint64_t listener = loop.AddResetListener([&] {
        ++resets;
        loop.AddHook(LoopPhase::Update, [&] { ++hookRuns; });  // hooks added here stay
    });
    // The weights tell the hooks apart: 1 means the listener's hook alone ran, 101 would mean that
    // this one survived too. It also fixes the order inside Reset, which clears hooks before it
    // calls the listeners.
    loop.AddHook(LoopPhase::Update, [&] { hookRuns += 100; });  // removed by the reset
    loop.Reset();
    EXPECT_EQ(resets, 1);
    loop.Step(0.02);
    EXPECT_EQ(c->updates, 2);
    EXPECT_EQ(c->lateUpdates, 2);
    EXPECT_EQ(hookRuns, 1);

    loop.RemoveResetListener(listener);
    loop.Reset();
    EXPECT_EQ(resets, 1);
}

}  // namespace
