// Live runs on the hand-driven frame loop: chains, containers, loops, waits and stops.
#include <gtest/gtest.h>

#include <functional>

#include "download/TreeBuilders.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/time/Clock.h"
#include "program/ScratchProgrammingProxy.h"
#include "protocol/RunControlMessages.h"
#include "support/LogCapture.h"
#include "support/TestEnv.h"

namespace {
using namespace bbtest::tree;
using namespace program;

// Time moves only through Frames(n), and ten frames make 0.2 s, so one frame is 0.02 s. Between
// two calls nothing advances, which lets the tests check the frame before an event and the frame
// of the event itself.
class LiveExecutionTest : public bbtest::LoopTest {
protected:
    void SetUp() override {
        LoopTest::SetUp();
        proxy = engine::GameObject::Create("proxy")->AddComponent<ScratchProgrammingProxy>();
    }
    // Counts starts and completions of an instruction, as its block's indicator would.
    struct Watch {
        // The handlers capture this, so a Watch must stay where it was built and live as long as
        // its instruction can still notify. It counts from its creation on; earlier runs of the
        // instruction do not show.
        int starts = 0, completes = 0;
        std::vector<float> results;
        explicit Watch(const InstructionPtr& i) {
            i->onExecuteStartDelegate.Add([this] { ++starts; });
            i->onExecuteCompleteDelegate.Add([this](float r) {
                ++completes;
                results.push_back(r);
            });
        }
    };
    void Reply(int messID, int value) {
        auto r = std::make_shared<protocol::ScratchReceive>();
        r->messID = messID;
        r->value = value;
        proxy->OnReceivedScratchCallback(r);
    }
    ScratchProgrammingProxy* proxy = nullptr;
};

TEST_F(LiveExecutionTest, ChainMoveThenWaitOneSecond) {
    bbtest::LogCapture cap;
    auto move = Move(0, 50);
    auto wait = Wait(1);
    auto main = Program({move, wait});
    Watch mainWatch(main), moveWatch(move), waitWatch(wait);

    main->Execute();
    // The main block completes within its own Execute and merely sets off the chain. Its flag
    // therefore says nothing about the blocks below it, and IsInstructionChainExecuteComplete
    // still answers false.
    EXPECT_TRUE(main->isExecuteComplete);
    EXPECT_EQ(mainWatch.starts, 1);
    EXPECT_EQ(mainWatch.completes, 1);  // lit and cleared at once
    EXPECT_EQ(moveWatch.starts, 1);
    EXPECT_FALSE(ScratchProgrammingProxy::IsInstructionChainExecuteComplete(main.get()));
    EXPECT_TRUE(cap.Contains("[MainProgramInstruction]"));

    // Nine frames are 0.18 s, one short of the 0.2 s that a move takes.
    Frames(9);
    EXPECT_FALSE(move->isExecuteComplete);
    Frames(1);  // 0.2 s
    EXPECT_TRUE(move->isExecuteComplete);
    EXPECT_EQ(moveWatch.results, std::vector<float>{0.0f});
    EXPECT_EQ(waitWatch.starts, 1);
    EXPECT_TRUE(cap.Contains("[WaitTimeInstruction][waitTime:1]"));

    // The wait began in the frame in which the move ended, so its second is counted from there: 49
    // frames are 0.98 s, and the fiftieth completes it.
    Frames(49);
    EXPECT_FALSE(wait->isExecuteComplete);
    Frames(1);
    EXPECT_TRUE(wait->isExecuteComplete);
    EXPECT_TRUE(ScratchProgrammingProxy::IsInstructionChainExecuteComplete(main.get()));
    EXPECT_GE(cap.Count("onExcuteComplete"), 3);
    // A finished chain leaves no delayed call behind that could fire into a later run.
    EXPECT_EQ(engine::FrameLoop::Main().PendingDelayCount(), 0u);
}

TEST_F(LiveExecutionTest, IfWithFalseOrMissingConditionAutoCompletes) {
    for (bool withCondition : {true, false}) {
        SCOPED_TRACE(withCondition);
        bbtest::LogCapture cap;
        auto then = Move(0, 1);
        auto after = StopMove();
        // The null operands mean that no block is plugged in, so the typed numbers count: 5 < 1 is
        // false. The second round passes no condition at all, which must be treated like a false
        // one.
        auto cond = withCondition ? Less(nullptr, 5, nullptr, 1) : nullptr;
        auto main = Program({If(cond, then), after});
        Watch thenWatch(then), afterWatch(after);
        main->Execute();
        EXPECT_TRUE(cap.Contains("[IfInstruction]"));
        EXPECT_TRUE(cap.Contains("Instruction AutoComplete"));
        EXPECT_EQ(thenWatch.starts, 0);
        // No frame has been run yet: the skipped If hands over to its successor within the same
        // Execute.
        EXPECT_EQ(afterWatch.starts, 1);
    }
}

TEST_F(LiveExecutionTest, IfTrueRunsTheBranchThenTheSuccessor) {
    auto then = Move(0, 1);
    auto after = StopMove();
    auto ifi = If(Less(nullptr, 1, nullptr, 5), then);
    auto main = Program({ifi, after});
    Watch afterWatch(after);
    main->Execute();
    // The condition 1 < 5 holds, so the If has started its branch and stays incomplete while the
    // move runs. The successor waits for the whole branch, not just for the decision.
    EXPECT_FALSE(ifi->isExecuteComplete);
    EXPECT_EQ(afterWatch.starts, 0);
    Frames(10);
    EXPECT_TRUE(then->isExecuteComplete);
    EXPECT_TRUE(ifi->isExecuteComplete);
    EXPECT_EQ(afterWatch.starts, 1);
}

TEST_F(LiveExecutionTest, IfElsePicksABranchAndAnEmptyBranchCompletesAtOnce) {
    bbtest::LogCapture cap;
    auto yes = Move(0, 1), no = Move(1, 1);
    // 9 < 5 is false, so the second branch is taken. Right after Execute it is running but not
    // complete; ten frames later its end also completes the container, while the other branch
    // stays untouched.
    auto ie = IfElse(Less(nullptr, 9, nullptr, 5), yes, no);
    Program({ie})->Execute();
    EXPECT_EQ(no->isExecuteComplete, false);
    Frames(10);
    EXPECT_TRUE(no->isExecuteComplete);
    EXPECT_FALSE(yes->isExecuteComplete);
    EXPECT_TRUE(ie->isExecuteComplete);

    // Emptied so that the log check below sees the second run alone.
    cap.Clear();
    // The condition is true but the chosen branch is empty. The container completes at once
    // without the auto-complete line, unlike an If whose condition is false.
    auto empty = IfElse(Less(nullptr, 1, nullptr, 5), nullptr, Move(1, 1));
    Program({empty})->Execute();
    EXPECT_TRUE(empty->isExecuteComplete);
    EXPECT_FALSE(cap.Contains("Instruction AutoComplete"));
}

TEST_F(LiveExecutionTest, RepeatTimesRunsTheBodyExactlyTimesPasses) {
    bbtest::LogCapture cap;
    auto body = Move(0, 1);
    auto loop = RepeatTimes(3, body);
    Watch bodyWatch(body);
    Program({loop})->Execute();
    // Each pass takes 0.2 s, then 0.2 s until the next; the fourth check at 1.2 s completes.
    Frames(70);
    EXPECT_EQ(bodyWatch.starts, 3);
    EXPECT_TRUE(loop->isExecuteComplete);
    // The index counts the check, not the finished passes: with three passes starting at 0, 0.4
    // and 0.8 s, the fourth check at 1.2 s finds 4 above 3 and ends the loop. That is frame 60, so
    // 70 frames leave some room.
    EXPECT_TRUE(cap.Contains("[Repeat Times Instruction][-----[Current Loop Index]/[Loop Count]:4/3 -----]"));
    EXPECT_TRUE(cap.Contains("[----- Repeat Times Instruction Execute Complete -----]"));

    auto body0 = Move(0, 1);
    // A count of zero completes the loop within Execute, without a start of the body.
    auto zero = RepeatTimes(0, body0);
    Watch zeroWatch(body0);
    Program({zero})->Execute();
    EXPECT_TRUE(zero->isExecuteComplete);
    EXPECT_EQ(zeroWatch.starts, 0);
}

TEST_F(LiveExecutionTest, RepeatTimesPassesAreSpacedByTheBodyAndTheLoopDelay) {
    auto body = Move(0, 1);
    auto loop = RepeatTimes(2, body);
    Watch bodyWatch(body);
    Program({loop})->Execute();
    EXPECT_EQ(bodyWatch.starts, 1);
    Frames(10);  // body done at 0.2 s
    EXPECT_EQ(bodyWatch.starts, 1);
    // Nineteen frames make 0.38 s. The body has been done since 0.2 s, but the pause of 0.2 s
    // between passes is still running.
    Frames(9);
    EXPECT_EQ(bodyWatch.starts, 1);
    Frames(1);  // 0.4 s: the second pass
    EXPECT_EQ(bodyWatch.starts, 2);
}

TEST_F(LiveExecutionTest, ForeverLoop) {
    bbtest::LogCapture cap;
    // A forever loop with no body would have nothing to wait for between its passes, so it
    // completes instead of spinning.
    auto empty = Make<RepeatInstruction>();
    Program({empty})->Execute();
    EXPECT_TRUE(empty->isExecuteComplete);
    EXPECT_TRUE(cap.Contains("[----- There is no loop intruction inside, so execute complete -----]"));

    auto body = Move(0, 1);
    auto forever = Make<RepeatInstruction>();
    forever->loopInstruction = body;
    auto main = Program({forever});
    Watch bodyWatch(body);
    main->Execute();
    // Passes start at 0, 0.4 and so on up to 3.6 s, which makes ten; the next would come at 4.0 s.
    Frames(190);  // 3.8 s: a pass every 0.4 s
    EXPECT_FALSE(forever->isExecuteComplete);
    EXPECT_EQ(bodyWatch.starts, 10);
    EXPECT_EQ(forever->LoopCount(), 10);
    main->StopRecursively();
    // Two more seconds would have room for about five passes. The count staying at ten and the
    // empty delay list show that the stop cancelled the pending step and did not just hide it.
    Frames(100);
    EXPECT_EQ(bodyWatch.starts, 10);
    EXPECT_EQ(engine::FrameLoop::Main().PendingDelayCount(), 0u);
}

TEST_F(LiveExecutionTest, StopDuringAWait) {
    auto wait = Wait(1);
    auto after = Move(0, 1);
    auto main = Program({wait, after});
    Watch waitWatch(wait), afterWatch(after);
    main->Execute();
    // Half a second into a wait of one second, so its delay is still pending when the stop comes.
    Frames(25);
    main->StopRecursively();
    // A stop notifies the completion listeners with 0 although the block did not complete. A
    // listener that must tell the two apart has to look at isExecuteComplete, which stays false.
    EXPECT_EQ(waitWatch.results, std::vector<float>{0.0f});  // indicator switched off
    EXPECT_FALSE(wait->isExecuteComplete);
    Frames(100);
    EXPECT_FALSE(wait->isExecuteComplete);
    EXPECT_EQ(afterWatch.starts, 0);
    // The main block had completed at the start of the run; the stop clears that flag as well.
    EXPECT_FALSE(main->isExecuteComplete);
}

TEST_F(LiveExecutionTest, WaitUntilCompletesAtTheFirstCheckAfterTheConditionTurnsTrue) {
    bbtest::LogCapture cap;
    auto cond = Make<CompareGreaterThanInstruction>();
    cond->operandA = 0;
    cond->operandB = 0.5f;
    auto wu = WaitUntil(cond);
    auto after = Move(0, 1);
    Watch afterWatch(after);
    Program({wu, after})->Execute();
    Frames(25);  // 0.5 s: checks at 0.2 and 0.4 were false
    EXPECT_FALSE(wu->isExecuteComplete);
    // Makes 1 > 0.5 true between two checks. The change is not noticed by itself; the block looks
    // again at the next multiple of 0.2 s, so 29 frames (0.58 s) are too early and the thirtieth
    // is right.
    cond->operandA = 1;
    Frames(4);  // 0.58 s
    EXPECT_FALSE(wu->isExecuteComplete);
    Frames(1);  // 0.6 s: the next check
    EXPECT_TRUE(wu->isExecuteComplete);
    EXPECT_EQ(afterWatch.starts, 1);
    // Two lines for the checks at 0.2 and 0.4 s; the one at 0.6 s logs the true condition instead.
    EXPECT_EQ(cap.Count("[----- Condition is false, check again -----]"), 2);
    EXPECT_TRUE(cap.Contains("[----- Condition is true -----]"));
    EXPECT_TRUE(cap.Contains("[Execute [Wait Until Instruction] Complete]"));
}

TEST_F(LiveExecutionTest, RepeatUntilFinishesThePassInWhichTheConditionTurnedTrue) {
    auto cond = Make<CompareGreaterThanInstruction>();
    cond->operandB = 0.5f;
    auto body = Move(0, 1);
    // ConditionResult() belongs to the concrete class, so the result of the builder is cast down.
    // The cast is unchecked and relies on the builder making this kind.
    auto ru = std::static_pointer_cast<RepeatUntilInstruction>(RepeatUntil(cond, body));
    auto after = StopMove();
    Watch bodyWatch(body), afterWatch(after);
    Program({ru, after})->Execute();
    // The pause between passes is 0.1 s here, shorter than the 0.2 s of the counted loop: the
    // first pass ends at 0.2 s and the second begins at 0.3 s.
    Frames(15);  // 0.3 s: pass 1 done at 0.2, pass 2 started at 0.3
    EXPECT_EQ(bodyWatch.starts, 2);
    cond->operandA = 1;  // seen by the next condition poll (every 0.1 s)
    Frames(5);           // 0.4 s
    // The poll has already stored a true result, yet the loop goes on: a pass that has begun runs
    // to its end. The second one lasts from 0.3 to 0.5 s, and no third one starts.
    EXPECT_FALSE(ru->isExecuteComplete);
    EXPECT_GT(ru->ConditionResult(), 0.0f);
    Frames(5);  // 0.5 s: pass 2 ends, the loop completes
    EXPECT_TRUE(ru->isExecuteComplete);
    EXPECT_EQ(bodyWatch.starts, 2);
    EXPECT_EQ(afterWatch.starts, 1);
}

// Either missing part ends the loop at once. Without a condition it could not end by itself, and
// without a body there is nothing to repeat, even though 1 < 2 holds in the second case.
TEST_F(LiveExecutionTest, RepeatUntilWithoutPartsCompletesAtOnce) {
    bbtest::LogCapture cap;
    auto noCond = RepeatUntil(nullptr, Move(0, 1));
    Program({noCond})->Execute();
    EXPECT_TRUE(noCond->isExecuteComplete);
    EXPECT_TRUE(cap.Contains("[Holm][----- There is no condition intruction inside, so execute complete -----]"));
    auto noBody = RepeatUntil(Less(nullptr, 1, nullptr, 2), nullptr);
    Program({noBody})->Execute();
    EXPECT_TRUE(noBody->isExecuteComplete);
    EXPECT_TRUE(cap.Contains("[Holm][----- There is no loop intruction inside, so execute complete -----]"));
}

TEST_F(LiveExecutionTest, TheSameHandlerIsNotAddedTwice) {
    auto move = Move(0, 1);
    int calls = 0;
    // Kept in a variable so that both calls hand over the same handler, which is how the second
    // one can be recognised as already added.
    Instruction::OnExecuteCompleteDelegate handler([&calls](float) { ++calls; });
    move->Execute(handler);
    // Started again while the first run is still going. One completion must reach the handler
    // once, not once for each Execute.
    move->Execute(handler);
    EXPECT_EQ(move->onExecuteCompleteDelegate.Count(), 1u);
    Frames(10);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(move->onExecuteCompleteDelegate.Empty());  // the run's handler is removed again
}

TEST_F(LiveExecutionTest, ActionRunLengths) {
    auto rd = Make<RotateAndDelayInstruction>();
    rd->time = 3;
    rd->Execute();
    // 149 frames are 2.98 s; the next one reaches the 3 s set as time.
    Frames(149);
    EXPECT_FALSE(rd->isExecuteComplete);
    Frames(1);
    EXPECT_TRUE(rd->isExecuteComplete);

    // With time left at its default the block still does not complete inside Execute but in the
    // next frame. This differs from Wait(0), which completes within the call.
    auto rd0 = Make<RotateAndDelayInstruction>();
    rd0->Execute();
    EXPECT_FALSE(rd0->isExecuteComplete);
    Frames(1);
    EXPECT_TRUE(rd0->isExecuteComplete);
}

// Time-outs run on the unscaled clock, waits and loop pauses on the scaled one.
TEST_F(LiveExecutionTest, TimeOutsIgnoreTheTimeScaleAndWaitsFollowIt) {
    // At half speed a frame adds 0.02 s to the unscaled clock and 0.01 s to the scaled one, so the
    // two kinds of delay drift apart in the checks below.
    engine::Time::SetTimeScale(0.5);
    auto move = Move(0, 1);
    auto sensor = Make<GyroInstruction>();
    auto wait = Wait(0.2f);
    move->Execute();
    sensor->Execute();
    wait->Execute();
    Frames(10);  // 0.2 s unscaled, 0.1 s scaled
    EXPECT_TRUE(move->isExecuteComplete);
    EXPECT_FALSE(wait->isExecuteComplete);
    // After 20 frames 0.4 s have passed unscaled and 0.2 s scaled. The wait of 0.2 s ends only
    // now, while the sensor, which needs 1 s unscaled, goes on until frame 50.
    Frames(10);
    EXPECT_TRUE(wait->isExecuteComplete);
    EXPECT_FALSE(sensor->isExecuteComplete);
    Frames(30);  // 1 s unscaled
    EXPECT_TRUE(sensor->isExecuteComplete);
}

TEST_F(LiveExecutionTest, MoveCompletesAfterTwoTenthsAndStartsItsSuccessorInTheSameFrame) {
    auto move = Move(0, 1);
    auto next = Make<GyroInstruction>();
    move->subsequentInstruction = next;
    Watch nextWatch(next);
    move->Execute();
    Frames(10);
    EXPECT_TRUE(move->isExecuteComplete);
    // No further frame is run after the tenth, so the successor must have been started by the very
    // frame that ended the move; it is already listening.
    EXPECT_EQ(nextWatch.starts, 1);
    EXPECT_TRUE(next->IsListening());
}

// A stop during the hand-over of a chain: the queued successor is not started.
TEST_F(LiveExecutionTest, StopFromACompletionListenerStopsTheChain) {
    // Waits of zero complete at once, so a and b run through inside main->Execute(), and without
    // the stop c would be started in that same call.
    auto a = Wait(0), b = Wait(0), c = Move(0, 1);
    auto main = Program({a, b, c});
    Watch cWatch(c);
    bool stopped = false;
    // The flag is set before the stop because StopRecursively notifies this listener again from
    // inside itself; without it the two would call each other without end.
    b->onExecuteCompleteDelegate.Add([&](float) {
        if (stopped) return;  // the stop itself tells the listeners 0 again
        stopped = true;
        main->StopRecursively();
    });
    main->Execute();
    EXPECT_EQ(cWatch.starts, 0);
    // Gives a start that was merely postponed the time to show itself.
    Frames(20);
    EXPECT_EQ(cWatch.starts, 0);
}

// Tapping a block of a container's slot after the container finished or was stopped runs that
// block and the chain below it only: the end-of-chain callback left from the container's run
// must not finish the container again or start what follows it.
TEST_F(LiveExecutionTest, ATappedBlockOfAFinishedOrStoppedContainerRunsOnlyItsOwnChain) {
    // make wraps the body in one kind of container. stopMidway chooses whether the container is
    // cut off during its first pass or runs to its natural end before the tap.
    struct Case {
        const char* name;
        std::function<InstructionPtr(InstructionPtr body)> make;
        bool stopMidway;
    };
    const Case cases[] = {
        {"if", [](InstructionPtr b) { return If(Less(nullptr, 1, nullptr, 5), b); }, false},
        {"if-else", [](InstructionPtr b) { return IfElse(Less(nullptr, 1, nullptr, 5), b, nullptr); }, false},
        {"repeat-times", [](InstructionPtr b) { return RepeatTimes(1, b); }, false},
        {"repeat-until", [](InstructionPtr b) { return RepeatUntil(Less(nullptr, 1, nullptr, 5), b); }, false},
        {"repeat-times stopped", [](InstructionPtr b) { return RepeatTimes(3, b); }, true},
        {"forever stopped",
         [](InstructionPtr b) {
             auto r = Make<RepeatInstruction>();
             r->loopInstruction = b;
             return r;
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto body = Move(0, 1);
        auto container = c.make(body);
        auto after = StopMove();
        auto main = Program({container, after});
        main->Execute();
        // Five frames are 0.1 s, in the middle of the body's 0.2 s. A hundred frames are 2 s, more
        // than enough for the containers that end by themselves: the repeat-until has a condition
        // that is true from the start and needs a single pass.
        Frames(c.stopMidway ? 5 : 100);
        if (c.stopMidway) main->StopRecursively();
        // Attached after the first run, so the counts below belong to the tap alone.
        Watch bodyWatch(body), containerWatch(container), afterWatch(after);
        // The flag differs between the cases, as a stop leaves it false, so the test keeps the
        // value from before the tap and asks that it stay the same.
        const bool containerWasComplete = container->isExecuteComplete;

        body->Execute();  // the tap
        Frames(100);
        EXPECT_EQ(bodyWatch.starts, 1);
        EXPECT_EQ(bodyWatch.completes, 1);
        EXPECT_EQ(containerWatch.completes, 0);
        EXPECT_EQ(container->isExecuteComplete, containerWasComplete);
        EXPECT_EQ(afterWatch.starts, 0);
        // A leftover callback of a loop would also schedule its next pass; an empty delay list
        // rules that out.
        EXPECT_EQ(engine::FrameLoop::Main().PendingDelayCount(), 0u);
    }
}

TEST_F(LiveExecutionTest, TenThousandBlocksThatCompleteAtOnceRunToTheEnd) {
    auto main = Make<MainProgramInstruction>();
    InstructionPtr prev = main;
    for (int i = 0; i < 10000; ++i) {
        // Every second block is an If around a wait of zero, so the chain mixes plain hand-overs
        // with containers that complete through their branch. If each block started the next from
        // inside its own completion, the calls would nest thousands deep.
        InstructionPtr b = (i % 2) ? If(Less(nullptr, 1, nullptr, 2), Wait(0)) : Wait(0);
        prev->subsequentInstruction = b;
        prev = b;
    }
    Watch lastWatch(prev);
    main->Execute();
    // Checked before any frame is run: the whole chain finishes inside the one Execute.
    EXPECT_EQ(lastWatch.completes, 1);
    EXPECT_TRUE(ScratchProgrammingProxy::IsInstructionChainExecuteComplete(main.get()));
    // The stop has to travel the same long chain; the cleared flag on the last block shows that it
    // got to the end.
    main->StopRecursively();
    EXPECT_FALSE(prev->isExecuteComplete);
}

TEST_F(LiveExecutionTest, DeeplyNestedBranchesRunToTheEnd) {
    InstructionPtr inner = Wait(0);
    // inner is wrapped again and again below, so the wait at the bottom needs a pointer of its own
    // to be checked later.
    auto innermost = inner;
    // Nests in depth where the previous test chains in length: the start goes down through 5000
    // conditions, and the completion of the single wait has to come back up through as many
    // containers, all within one Execute.
    for (int i = 0; i < 5000; ++i) inner = If(Less(nullptr, 1, nullptr, 2), inner);
    auto main = Program({inner});
    main->Execute();
    EXPECT_TRUE(innermost->isExecuteComplete);
    EXPECT_TRUE(inner->isExecuteComplete);
}

}  // namespace
