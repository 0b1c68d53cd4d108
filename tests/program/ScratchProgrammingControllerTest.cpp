/*
 * Drives the program controller with its real message services while the link to the robot is
 * replaced by a vector that records outgoing frames. Stop requests are checked by reading ids back
 * out of those frames, and live runs by the state of the blocks. Sensor replies go in as
 * notifications, pass through the controller to the proxy, and end at the listening blocks. The id
 * generator that numbers messages is tested here too.
 */
#include "program/ScratchProgrammingController.h"

#include <gtest/gtest.h>

#include <limits>

#include "download/TreeBuilders.h"
#include "platform/engine/scene/GameObject.h"
#include "program/MessageIDUtil.h"
#include "program/ScratchProgrammingProxy.h"
#include "protocol/MessageConf.h"
#include "protocol/MessageController.h"
#include "protocol/RunControlMessages.h"
#include "shell/Facade.h"
#include "shell/Notification.h"
#include "support/LogCapture.h"
#include "support/TestEnv.h"

namespace {
using namespace bbtest::tree;
using namespace program;

// Puts the services, the proxy and the controller on one game object. The host link is set before
// a test can send, so whatever goes out ends up in frames.
class ScratchProgrammingControllerTest : public bbtest::LoopTest {
protected:
    void SetUp() override {
        LoopTest::SetUp();
        auto* go = engine::GameObject::Create("services");
        go->AddComponent<shell::Facade>();
        go->AddComponent<protocol::MessageConf>();
        mc = go->AddComponent<protocol::MessageController>();
        protocol::MessageController::HostLink link;
        // Records the bytes instead of sending them. The lambda holds the fixture's this pointer,
        // so the link must not be used after the fixture is gone.
        link.sendData = [this](const protocol::Bytes& b) { frames.push_back(b); };
        link.isConnected = [] { return true; };
        mc->SetHostLink(link);
        proxy = go->AddComponent<ScratchProgrammingProxy>();
        controller = go->AddComponent<ScratchProgrammingController>();
    }
    // Needs a frame of at least 15 bytes, as the indexing is unchecked. Body bytes 00 00 01 02
    // give 258.
    static int MessIdOf(const protocol::Bytes& frame) {
        // Frame header is 11 bytes; the StopExecution body is the id, big-endian.
        return (frame[11] << 24) | (frame[12] << 16) | (frame[13] << 8) | frame[14];
    }
    protocol::MessageController* mc = nullptr;
    ScratchProgrammingProxy* proxy = nullptr;
    ScratchProgrammingController* controller = nullptr;
    // Kept in sending order, which the tests rely on when they pick frames by index.
    std::vector<protocol::Bytes> frames;
};

TEST_F(ScratchProgrammingControllerTest, TwoStopRequestsCarryConsecutiveIdsThreeTimesEach) {
    bbtest::LogCapture cap;
    const int first = controller->TellRobotStopExecution();
    const int second = controller->TellRobotStopExecution();
    EXPECT_EQ(second, first + 1);
    // The repeats go out over the following frames, not inside the call, so the loop has to run
    // before counting.
    Frames(20);
    // An assertion that ends the test, because the lines below index up to frames[5].
    ASSERT_EQ(frames.size(), 6u);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(MessIdOf(frames[i]), first);
    // The second request's copies come after the first one's three; the two are not interleaved.
    for (size_t i = 3; i < 6; ++i) EXPECT_EQ(MessIdOf(frames[i]), second);
    EXPECT_EQ(frames[0][5], 36);  // the StopExecution pair
    EXPECT_EQ(frames[0][6], 1);
    EXPECT_TRUE(cap.Contains("Current Message ID: " + std::to_string(first)));
}

// Logging off and a fresh data directory, as in every suite.
class MessageIDUtilTest : public bbtest::LoopTest {};

TEST_F(MessageIDUtilTest, IdsRunOnAndSkipTheLargestValue) {
    MessageIDUtil::SetCurrentMessageID(5);
    // The value that was set is itself the next id handed out; the counter moves on afterwards.
    EXPECT_EQ(MessageIDUtil::GetNewID(), 5);
    EXPECT_EQ(MessageIDUtil::GetNewID(), 6);
    MessageIDUtil::SetCurrentMessageID(std::numeric_limits<int32_t>::max() - 1);
    EXPECT_EQ(MessageIDUtil::GetNewID(), std::numeric_limits<int32_t>::max() - 1);
    // After 2147483646 the counter goes to 0, so 2147483647 is not handed out and the increment
    // cannot overflow into negative ids.
    EXPECT_EQ(MessageIDUtil::GetNewID(), 0);
    EXPECT_EQ(MessageIDUtil::GetNewID(), 1);
}

TEST_F(ScratchProgrammingControllerTest, ExecuteAndStopExecute) {
    auto move = Move(0, 1);
    auto sensor = Make<GyroInstruction>();
    auto main = Program({move, sensor});
    controller->Execute(main);
    // The program's head block is complete as soon as it has started its chain, while the move
    // behind it is still pending. Its flag therefore does not mean that the whole program has
    // ended.
    EXPECT_TRUE(main->isExecuteComplete);
    EXPECT_TRUE(move->IsAutoCompletePending());
    Frames(20);  // the move is done, the sensor waits
    EXPECT_TRUE(sensor->IsListening());
    EXPECT_TRUE(frames.empty());  // a live run asks the robot for nothing
    // Clears the head's flag and also reaches the sensor further down the chain, cancelling its
    // time-out and its subscription.
    controller->StopExecute(main);
    EXPECT_FALSE(main->isExecuteComplete);
    EXPECT_FALSE(sensor->IsAutoCompletePending());
    EXPECT_FALSE(sensor->IsListening());
}

TEST_F(ScratchProgrammingControllerTest, ReceiveScratchCallbackHandsTheReplyToTheSensors) {
    bbtest::LogCapture cap;
    auto sensor = Make<GyroInstruction>();
    sensor->Execute();
    auto reply = std::make_shared<protocol::ScratchReceive>();
    // messID keeps its default, which the waiting sensor accepts.
    reply->value = 12;
    EXPECT_TRUE(controller->ReceiveScratchCallback(std::make_shared<shell::Notification>("ScratchReceive", reply)));
    EXPECT_TRUE(sensor->isExecuteComplete);
    EXPECT_EQ(sensor->result, 12.0f);

    auto other = Make<GyroInstruction>();
    other->Execute();
    // A notification without a body still returns true. It is logged by the controller and again
    // by the proxy, so the null is passed on, and the sensor goes on waiting.
    EXPECT_TRUE(controller->ReceiveScratchCallback(std::make_shared<shell::Notification>("ScratchReceive", nullptr)));
    EXPECT_TRUE(cap.Contains("controller中scratchReceive为空"));
    EXPECT_TRUE(cap.Contains("scratchReceive is null"));
    EXPECT_FALSE(other->isExecuteComplete);
}

TEST_F(ScratchProgrammingControllerTest, ReceiveScratchCallbackAsABusObserver) {
    auto sensor = Make<ColliderInstruction>();
    sensor->Execute();
    shell::Facade::Instance()->RegisterObserver(
        "ScratchReceive", shell::NotifyHandler::Member(controller, &ScratchProgrammingController::ReceiveScratchCallback));
    auto reply = std::make_shared<protocol::ScratchReceive>();
    reply->value = 4;
    // The bus delivers within this call, so the result can be checked without running a frame.
    shell::Facade::Instance()->SendNotification("ScratchReceive", reply);
    EXPECT_EQ(sensor->result, 4.0f);
}

// Stands in for the program screen and stops each top block together with the blocks that hang
// from it.
struct FakeView : IScratchProgramView {
    std::vector<InstructionPtr> tops;
    void StopAllInstructions() override {
        for (auto& t : tops) t->StopRecursively();
    }
};

TEST_F(ScratchProgrammingControllerTest, LeavingTheScreenStopsTheBlocksAndTheRobot) {
    auto view = std::make_shared<FakeView>();
    auto wait = Wait(5);
    view->tops.push_back(Program({wait}));
    // The controller is given no view directly; it gets to the blocks through the proxy, so this
    // must be set before the screen is left.
    proxy->scratchProgramView = view;
    view->tops[0]->Execute();
    controller->LuaBackFromScratch();
    EXPECT_FALSE(wait->isExecuteComplete);
    Frames(300);
    // Checked again 300 frames later, so a wait that was left running would be noticed.
    EXPECT_FALSE(wait->isExecuteComplete);
    // One stop request, sent three times.
    EXPECT_EQ(frames.size(), 3u);
}

}  // namespace
