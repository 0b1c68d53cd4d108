/*
 * Checks when timers fire, how often, and what happens when callbacks change the timer list. A
 * timer has an interval in seconds, a repeat count with -1 for endless, and a callback. Time
 * reaches the manager in two ways: Frames runs the loop, whose hook calls Update, while Advance
 * takes elapsed seconds directly. The manager is a shared instance, so the fixture destroys and
 * initialises it again for each test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/engine/time/Clock.h"
#include "platform/engine/time/FrameLoop.h"
#include "shell/TimerManager.h"
#include "support/TestEnv.h"

using shell::PXEventCallBack;
using shell::PXEventPtr;
using shell::TimerManager;

namespace {

class Body : public engine::Object {};

// Drives the timers the way their owner does: Update once per frame of the hand-driven loop.
class TimerManagerTest : public bbtest::LoopTest {
protected:
    void SetUp() override {
        LoopTest::SetUp();
        TimerManager::DestroyInstance();
        timers = TimerManager::Instance();
        timers->Init();
        // Without this hook, Frames would move the loop clock but no timer would advance.
        hook = engine::FrameLoop::Main().AddHook(engine::LoopPhase::Update, [this] { timers->Update(); });
    }
    void TearDown() override {
        // The timers go before the loop environment does. This can be the second UnInit, since one
        // test already calls it.
        timers->UnInit();
        TimerManager::DestroyInstance();
        LoopTest::TearDown();
    }
    // Records the loop time of each firing.
    PXEventCallBack Recorder(std::vector<double>* at) {
        return [at](const PXEventPtr&) { at->push_back(engine::Time::time()); };
    }
    TimerManager* timers = nullptr;
    uint64_t hook = 0;
};

void ExpectTimes(const std::vector<double>& got, const std::vector<double>& expected) {
    // A fatal check in a helper leaves only the helper, which is enough to keep the loop below
    // from reading past the shorter list.
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], expected[i], 1e-6) << "firing " << i;
}

TEST_F(TimerManagerTest, RegisterEventFiresAtOnceThenEveryInterval) {
    std::vector<double> at;
    timers->RegisterEvent(1, 3, Recorder(&at));
    Frames(200, 0.02);
    // The timer fires in the first frame, at 0.02. The 200 frames last 4 s, so an unwanted fourth
    // firing at 3.02 would show.
    ExpectTimes(at, {0.02, 1.02, 2.02});
    EXPECT_TRUE(timers->Timers().empty());
}

TEST_F(TimerManagerTest, RegisterEventLaterFiresFirstAfterInterval) {
    std::vector<double> at;
    timers->RegisterEventLater(1, 3, Recorder(&at));
    Frames(200, 0.02);
    ExpectTimes(at, {1.0, 2.0, 3.0});
    EXPECT_TRUE(timers->Timers().empty());
}

TEST_F(TimerManagerTest, LongFrameFiresOnce) {
    std::vector<double> at;
    timers->RegisterEventLater(0.1, -1, Recorder(&at));
    // One step covers ten intervals of 0.1 s but gives one firing; missed ones are not caught up.
    timers->Advance(1.0);
    EXPECT_EQ(at.size(), 1u);
    timers->Advance(0.05);
    EXPECT_EQ(at.size(), 1u);  // startTime went back to 0, not to 0.9
    timers->Advance(0.05);
    EXPECT_EQ(at.size(), 2u);
}

TEST_F(TimerManagerTest, BodyIsHandedOverWithoutId) {
    auto body = std::make_shared<Body>();
    PXEventPtr seen;
    timers->RegisterEvent(0.5, 1, [&](const PXEventPtr& e) { seen = e; }, body);
    timers->Advance(0.02);
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->Body, body);
    EXPECT_EQ(seen->ID, "");
}

TEST_F(TimerManagerTest, EndlessTimerSurvivesClearAllAndGoesWithUnInit) {
    int endless = 0, finite = 0;
    PXEventCallBack e = [&](const PXEventPtr&) { ++endless; };
    timers->RegisterEventLater(1, -1, e);
    timers->RegisterEventLater(1, 5, [&](const PXEventPtr&) { ++finite; });
    timers->ClearAll();
    ASSERT_EQ(timers->Timers().size(), 1u);
    Frames(250, 0.02);
    EXPECT_EQ(endless, 5);
    EXPECT_EQ(finite, 0);
    timers->UnInit();
    // The hook still calls Update after UnInit, so that call must cope with a manager that has
    // been shut down.
    Frames(100, 0.02);
    EXPECT_EQ(endless, 5);
}

TEST_F(TimerManagerTest, UnRegisterRemovesEveryTimerWithThatCallback) {
    int a = 0, b = 0;
    PXEventCallBack cbA = [&](const PXEventPtr&) { ++a; };
    timers->RegisterEvent(1, -1, cbA);
    timers->RegisterEvent(1, -1, cbA);
    timers->RegisterEvent(1, -1, [&](const PXEventPtr&) { ++b; });
    // One call removes both registrations of cbA, where the event dispatcher removes one per call.
    timers->UnRegisterEvent(cbA);
    ASSERT_EQ(timers->Timers().size(), 1u);
    Frames(1);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
}

TEST_F(TimerManagerTest, ZeroOrNegativeCountsNeverFireAndStay) {
    int hits = 0;
    PXEventCallBack cb = [&](const PXEventPtr&) { ++hits; };
    timers->RegisterEvent(0.1, 0, cb);
    // -1 means endless, but -3 behaves like 0: the timer never fires and stays in the list until
    // it is cleared.
    timers->RegisterEvent(0.1, -3, cb);
    Frames(50);
    EXPECT_EQ(hits, 0);
    EXPECT_EQ(timers->Timers().size(), 2u);
    timers->ClearAll();
    EXPECT_TRUE(timers->Timers().empty());
}

TEST_F(TimerManagerTest, LastFiringRemovesBeforeCallbackAndNeighboursStillRun) {
    // The finishing timer is removed before its callback; the one after it is not skipped.
    std::vector<std::string> log;
    timers->RegisterEvent(1, 1, [&](const PXEventPtr&) {
        // Size 1 counts just the second timer; removing the finished one after its callback would
        // log "once:2".
        log.push_back("once:" + std::to_string(timers->Timers().size()));
    });
    timers->RegisterEvent(1, 2, [&](const PXEventPtr&) { log.push_back("twice"); });
    timers->Advance(0.02);
    EXPECT_EQ(log, (std::vector<std::string>{"once:1", "twice"}));
}

TEST_F(TimerManagerTest, CallbackMayRegisterAndUnregister) {
    int inner = 0, outerHits = 0;
    PXEventCallBack innerCb = [&](const PXEventPtr&) { ++inner; };
    PXEventCallBack outer;
    outer = [&](const PXEventPtr&) {
        ++outerHits;
        timers->RegisterEvent(0.5, 1, innerCb);  // appended: the same walk reaches it
    };
    timers->RegisterEvent(1, 1, outer);
    timers->Advance(0.02);
    EXPECT_EQ(outerHits, 1);
    EXPECT_EQ(inner, 1);
    EXPECT_TRUE(timers->Timers().empty());

    PXEventCallBack self;
    self = [&](const PXEventPtr&) {
        ++outerHits;
        // self is captured by reference, so the running callback sees the value assigned above,
        // which matches the registered timer.
        timers->UnRegisterEvent(self);
    };
    timers->RegisterEvent(0.1, -1, self);
    Frames(20);
    // outerHits was already 1; a single increment in 20 frames shows that the endless timer
    // removed itself.
    EXPECT_EQ(outerHits, 2);
    EXPECT_TRUE(timers->Timers().empty());
}

}  // namespace
