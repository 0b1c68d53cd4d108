// Operators, comparisons and sensor blocks in live runs.
#include <gtest/gtest.h>

#include "download/TreeBuilders.h"
#include "platform/engine/scene/GameObject.h"
#include "program/ScratchProgrammingProxy.h"
#include "protocol/RunControlMessages.h"
#include "support/LogCapture.h"
#include "support/TestEnv.h"

namespace {
using namespace bbtest::tree;
using namespace program;

// Runs blocks against a live proxy. Sensor blocks subscribe to the proxy's reply delegate when
// executed and finish either on a matching reply or on a time-out, so the tests drive them with
// Reply and Frames.
class ReporterInstructionTest : public bbtest::LoopTest {
protected:
    void SetUp() override {
        LoopTest::SetUp();
        proxy = engine::GameObject::Create("proxy")->AddComponent<ScratchProgrammingProxy>();
    }
    // Calls the proxy directly, so the listeners have handled the reply by the time this returns
    // and no frame has to pass before the checks. The waiting sensors in these tests accept
    // message id 0.
    void Reply(int messID, int value) {
        auto r = std::make_shared<protocol::ScratchReceive>();
        r->messID = messID;
        r->value = value;
        proxy->OnReceivedScratchCallback(r);
    }
    // Borrowed: the component lives on the game object made in SetUp, so the fixture must not
    // delete it.
    ScratchProgrammingProxy* proxy = nullptr;
};

TEST_F(ReporterInstructionTest, ResultsOfTheSevenOperators) {
    struct Case {
        InstructionPtr op;
        float expected;
    };
    auto add = Make<AdditionInstruction>();
    add->augend = 2.5f;
    add->addend = 4;
    auto sub = Make<SubtractionInstruction>();
    sub->minuend = 7;
    sub->subtrahend = 2;
    auto mul = Make<MultiplicationInstruction>();
    mul->multiplicand = 2.5f;
    mul->multiplier = 4;
    auto div = Make<DivisionInstruction>();
    div->dividend = 7;
    // 7 / 0 is expected to report 0 rather than infinity.
    div->divisor = 0;
    auto div2 = Make<DivisionInstruction>();
    div2->dividend = 7;
    div2->divisor = 2;
    auto lt = Make<CompareLessThanInstruction>();
    lt->operandA = 1;
    lt->operandB = 2;
    auto gt = Make<CompareGreaterThanInstruction>();
    gt->operandA = 1;
    gt->operandB = 2;
    // 0.1 + 0.2 against 0.3 in 32-bit floats (in doubles they differ).
    auto sum = Make<AdditionInstruction>();
    sum->augend = 0.1f;
    sum->addend = 0.2f;
    auto eq = Make<CompareEqualInstruction>();
    eq->operand1Instruction = sum;
    eq->operandB = 0.3f;
    auto eq2 = Make<CompareEqualInstruction>();
    // 0.10000001f rounds to the next float above 0.1f. Expecting 0 here means equality is exact,
    // with no tolerance that would merge neighbouring values.
    eq2->operandA = 0.1f;
    eq2->operandB = 0.10000001f;
    const Case cases[] = {{add, 6.5f}, {sub, 5}, {mul, 10}, {div, 0}, {div2, 3.5f}, {lt, 1}, {gt, 0}, {eq, 1}, {eq2, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.op->ClassName());
        // No case expects -1, so a callback that never runs fails the comparison below.
        float got = -1;
        c.op->Execute(Instruction::OnExecuteCompleteDelegate([&got](float r) { got = r; }));
        EXPECT_TRUE(c.op->isExecuteComplete);  // typed operands complete within Execute
        EXPECT_EQ(got, c.expected);
        // The value is delivered twice, through the callback and in the result field, and both
        // must agree.
        EXPECT_EQ(c.op->result, c.expected);
    }
}

TEST_F(ReporterInstructionTest, OperatorLogLines) {
    // The capture has to exist before the blocks run, since the lines are written during Execute.
    bbtest::LogCapture cap;
    auto sub = Make<SubtractionInstruction>();
    sub->minuend = 7;
    sub->subtrahend = 2;
    sub->Execute();
    auto add = Make<AdditionInstruction>();
    add->augend = 0.5f;
    add->addend = 2;
    add->Execute();
    auto lt = Make<CompareLessThanInstruction>();
    lt->operandA = 1;
    lt->operandB = 2;
    lt->Execute();
    // Whole numbers are logged without a decimal part (7, not 7.0), and a comparison logs true or
    // false although its result is 1 or 0. Only presence is checked, not order.
    for (const char* line : {"[SubtractionInstruction]", "[minuend:7]", "[subtrahend:2]", "[7-2=5]",
                             "[AdditionInstruction][0.5 + 2 = 2.5]", "[operandA:1]", "[operandB:2]", "[1 < 2 == true]"})
        EXPECT_TRUE(cap.Contains(line)) << line;
}

TEST_F(ReporterInstructionTest, TypedOperandsStartTheSuccessorBeforeExecuteReturns) {
    auto lt = Make<CompareLessThanInstruction>();
    auto next = Move(0, 1);
    lt->subsequentInstruction = next;
    lt->Execute();
    EXPECT_TRUE(lt->isExecuteComplete);
    // No frame has passed since Execute, so a pending auto-complete proves that the move was
    // started from inside that call.
    EXPECT_TRUE(next->IsAutoCompletePending());
}

TEST_F(ReporterInstructionTest, APluggedReporterReplacesTheTypedValue) {
    auto mul = Make<MultiplicationInstruction>();
    mul->multiplicand = 100;
    mul->multiplier = 3;
    auto inner = Make<AdditionInstruction>();
    inner->augend = 1;
    inner->addend = 1;
    // With a reporter in the slot the typed 100 is not used: 1 + 1 = 2 is written over the
    // multiplicand, and 2 * 3 gives 6.
    mul->operand1Instruction = inner;
    mul->Execute();
    EXPECT_EQ(mul->result, 6.0f);
    EXPECT_EQ(mul->multiplicand, 2.0f);  // the reported value stays in the field
}

// The two sensors have different time-outs: the obstacle block ends on frame 50 and the grey block
// on frame 50 + 99 + 1 = 150. Checking one frame before each limit catches a time-out that fires
// early.
TEST_F(ReporterInstructionTest, SensorTimeOuts) {
    auto grey = Make<GreyInstruction>();
    auto obstacle = Make<ObstaclesInstruction>();
    grey->Execute();
    obstacle->Execute();
    EXPECT_TRUE(grey->IsListening());
    Frames(49);
    EXPECT_FALSE(obstacle->isExecuteComplete);
    Frames(1);
    EXPECT_TRUE(obstacle->isExecuteComplete);
    EXPECT_EQ(obstacle->result, 0.0f);
    EXPECT_FALSE(obstacle->IsListening());
    Frames(99);
    EXPECT_FALSE(grey->isExecuteComplete);
    Frames(1);
    EXPECT_TRUE(grey->isExecuteComplete);
    EXPECT_EQ(grey->result, 0.0f);
    EXPECT_FALSE(grey->IsListening());
    // A time-out must also unsubscribe; a listener left behind would still be called by later
    // replies.
    EXPECT_TRUE(proxy->onReceivedScratchCallbackDelegate.Empty());
}

TEST_F(ReporterInstructionTest, AMatchingReplyCompletesAtOnceAndCancelsTheTimeOut) {
    bbtest::LogCapture cap;
    auto d = Make<ObstaclesDistanceInstruction>();
    int completions = 0;
    // Counts calls rather than noting one, so a second completion by the time-out would show.
    d->Execute(Instruction::OnExecuteCompleteDelegate([&completions](float) { ++completions; }));
    Frames(10);
    Reply(3, 9);  // not its id: logged and ignored
    EXPECT_FALSE(d->isExecuteComplete);
    EXPECT_TRUE(cap.Contains("[HOLM] [_cachedMessageID:0] [scratchReceive.messID:3] [scratchReceive.value:9]"));
    Reply(0, 7);
    EXPECT_TRUE(d->isExecuteComplete);
    EXPECT_EQ(d->result, 7.0f);
    EXPECT_FALSE(d->IsAutoCompletePending());
    EXPECT_FALSE(d->IsListening());
    // Gives a time-out that was not cancelled room to fire; the count must stay at 1.
    Frames(100);
    EXPECT_EQ(completions, 1);
}

TEST_F(ReporterInstructionTest, OneReplyCompletesTwoWaitingSensors) {
    auto a = Make<ObstaclesDistanceInstruction>();
    auto b = Make<CompassAngleInstruction>();
    // A reporter and a typed value are passed for each side. Both reporters are set, so the typed
    // zeros play no part.
    auto lt = Less(a, 0, b, 0);
    auto after = Move(0, 1);
    lt->subsequentInstruction = after;
    lt->Execute();
    EXPECT_FALSE(lt->isExecuteComplete);
    // Both operands wait at the same time; the second does not hold back until the first has
    // reported.
    EXPECT_EQ(proxy->onReceivedScratchCallbackDelegate.Count(), 2u);
    // Both sensors wait for id 0, so this single reply gives each of them 7 and completes the
    // comparison within the call.
    Reply(0, 7);
    EXPECT_EQ(a->result, 7.0f);
    EXPECT_EQ(b->result, 7.0f);
    EXPECT_TRUE(lt->isExecuteComplete);
    EXPECT_EQ(lt->result, 0.0f);  // 7 < 7
    EXPECT_TRUE(after->IsAutoCompletePending());
    EXPECT_TRUE(proxy->onReceivedScratchCallbackDelegate.Empty());
}

TEST_F(ReporterInstructionTest, ASensorThatTimesOutReportsZero) {
    // The null reporter leaves the right side at its typed 5. The gyro block times out with 0, so
    // the comparison is 0 < 5 and reports 1.
    auto lt = Less(Make<GyroInstruction>(), 0, nullptr, 5);
    lt->Execute();
    Frames(50);
    EXPECT_TRUE(lt->isExecuteComplete);
    EXPECT_EQ(lt->result, 1.0f);
}

TEST_F(ReporterInstructionTest, AStoppedOperatorIgnoresItsSensorsLateReplyAndTimeOut) {
    auto sensor = Make<ObstaclesDistanceInstruction>();
    auto add = Make<AdditionInstruction>();
    add->operand1Instruction = sensor;
    int completions = 0;
    add->Execute(Instruction::OnExecuteCompleteDelegate([&completions](float) { ++completions; }));
    // The stop travels down into the plugged sensor, which drops its subscription. Neither the
    // reply nor the frames that follow may complete the sensor or call the operator's callback.
    add->StopRecursively();
    EXPECT_FALSE(sensor->IsListening());
    Reply(0, 5);
    Frames(100);
    EXPECT_FALSE(add->isExecuteComplete);
    EXPECT_FALSE(sensor->isExecuteComplete);
    EXPECT_EQ(completions, 0);
}

TEST_F(ReporterInstructionTest, AStoppedSensorTakesNoReply) {
    auto s = Make<FeelTouchInstruction>();
    s->Execute();
    s->StopRecursively();
    Reply(0, 1);
    EXPECT_FALSE(s->isExecuteComplete);
    // The reply carried 1, so a result still at 0 shows that it was not taken.
    EXPECT_EQ(s->result, 0.0f);
}

TEST_F(ReporterInstructionTest, ASecondRunStartsWithClearedOperandFlags) {
    auto a = Make<TakePhotoInstruction>();
    auto b = Make<SystemTimeInstruction>();
    auto eq = Less(a, 0, b, 0);
    eq->Execute();
    Reply(0, 3);
    EXPECT_TRUE(eq->isExecuteComplete);
    // The first run left both operands marked complete. Unless the flags are cleared here, the
    // second run could finish on the old values without waiting for its sensors.
    eq->Execute();
    EXPECT_FALSE(eq->isExecuteComplete);
    // The cast is unchecked and relies on Less building a CompareLessThanInstruction; it gives
    // access to the operand flags.
    auto* cmp = static_cast<CompareLessThanInstruction*>(eq.get());
    EXPECT_FALSE(cmp->IsOperand1Complete());
    EXPECT_FALSE(cmp->IsOperand2Complete());
}

TEST_F(ReporterInstructionTest, ARunningSensorStartedAgainListensOnce) {
    auto s = Make<MicrophoneInstruction>();
    s->Execute();
    s->Execute();
    // Starting a waiting sensor again must not subscribe it twice, or one reply would be handled
    // twice and one removal would leave an entry behind.
    EXPECT_EQ(proxy->onReceivedScratchCallbackDelegate.Count(), 1u);
    Reply(0, 2);
    EXPECT_TRUE(proxy->onReceivedScratchCallbackDelegate.Empty());
}

TEST_F(ReporterInstructionTest, SpecialLogLines) {
    bbtest::LogCapture cap;
    auto compass = Make<CompassAngleInstruction>();
    compass->Execute();
    auto obstacle = Make<ObstaclesInstruction>();
    obstacle->Execute();
    auto q0 = Make<Q0FeelTouchInstruction>();
    q0->Execute();
    auto touch = Make<FeelTouchInstruction>();
    touch->Execute();
    // One reply with id 0 reaches the four waiting blocks, so their lines and the proxy's own line
    // land in the same capture.
    Reply(0, 1);
    EXPECT_TRUE(cap.Contains("注册"));
    EXPECT_TRUE(cap.Contains("receive receive"));
    EXPECT_TRUE(cap.Contains("Q0FeelTouch OnReceiveScratchCallBackHandler"));
    EXPECT_TRUE(cap.Contains("===============feel touch complete"));
    EXPECT_TRUE(cap.Contains("onReceivedScratchCallbackDelegate is not null"));
}

TEST_F(ReporterInstructionTest, ProxyWithoutListenersOrWithoutReply) {
    bbtest::LogCapture cap;
    Reply(0, 1);
    EXPECT_TRUE(cap.Contains("onReceivedScratchCallbackDelegate is null"));
    // Has to be checked before the show block below subscribes, because a proxy with listeners
    // logs the other line.
    EXPECT_FALSE(cap.Contains("is not null"));
    auto s = Make<ShowInstruction>();
    s->Execute();
    // A null reply is logged and leaves the waiting block untouched, so that block still runs to
    // its own time-out.
    proxy->OnReceivedScratchCallback(nullptr);
    EXPECT_TRUE(cap.Contains("scratchReceive is null"));
    EXPECT_FALSE(s->isExecuteComplete);
    Frames(50);
    EXPECT_TRUE(s->isExecuteComplete);  // a show block waits 1 s like a sensor
}

}  // namespace
