/*
 * Checks how messages from other threads are queued for the frame loop without growing without
 * limit. BoundedMailbox holds items until a frame delivers them and gives up the oldest droppable
 * ones when too many wait; HostMessages shows the same behaviour for data messages, and DropReport
 * decides when a count of drops is worth a log line. Nothing reaches a handler until Frames steps
 * the loop.
 */
#include "platform/host/BoundedMailbox.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/host/DropReport.h"
#include "platform/host/HostActivity.h"
#include "support/TestEnv.h"

using hostactivity::BoundedMailbox;
using hostactivity::DropReport;
using hostactivity::HostMessages;

namespace {

class BoundedMailboxTest : public bbtest::LoopTest {};

}  // namespace

TEST_F(BoundedMailboxTest, AFloodKeepsTheNewestAndNeverDropsTheOthers) {
    std::vector<int> got;
    BoundedMailbox<int> box(4, [&](int& v) { got.push_back(v); });
    box.Post(-1, false);
    // With a limit of 4, the 10000 droppable items leave 9996 to 9999 and count 9996 as dropped.
    // The two posted with false don't use up the limit, hence a size of 6, and they keep their
    // places at the front and back.
    for (int i = 0; i < 10000; ++i) box.Post(i);
    box.Post(-2, false);
    EXPECT_EQ(box.size(), 6u);
    EXPECT_EQ(box.dropped(), 9996u);
    EXPECT_TRUE(got.empty()) << "delivered on the frame loop";
    Frames(1);
    EXPECT_EQ(got, (std::vector<int>{-1, 9996, 9997, 9998, 9999, -2}));
    EXPECT_EQ(box.size(), 0u);
}

TEST_F(BoundedMailboxTest, ItemsFromThreadsArriveInTheirOrder) {
    std::vector<int> got;
    // The limit is far above 5000, so a missing item can't be explained by dropping.
    BoundedMailbox<int> box(100000, [&](int& v) { got.push_back(v); });
    std::thread a([&] {
        for (int i = 0; i < 5000; ++i) box.Post(i);
    });
    for (int i = 0; i < 200 && got.size() < 5000; ++i) {
        Frames(1);
        std::this_thread::yield();
    }
    a.join();
    // The loop above may end before the thread has posted its last items; after the join one more
    // frame brings in the rest.
    Frames(1);
    ASSERT_EQ(got.size(), 5000u);
    for (int i = 0; i < 5000; ++i) ASSERT_EQ(got[size_t(i)], i);
}

// A loop reset throws the posted call away; the mailbox must not wait for it for ever.
TEST_F(BoundedMailboxTest, AResetLoopDropsWhatWaitedAndTheNextItemStillArrives) {
    std::vector<int> got;
    BoundedMailbox<int> box(8, [&](int& v) { got.push_back(v); });
    box.Post(1);
    engine::FrameLoop::Main().Reset();
    EXPECT_EQ(box.size(), 0u);
    box.Post(2);
    Frames(1);
    EXPECT_EQ(got, std::vector<int>{2});
}

TEST_F(BoundedMailboxTest, ItemsWaitingWhenTheMailboxGoesAreNeverDelivered) {
    int calls = 0;
    {
        BoundedMailbox<int> box(8, [&](int&) { ++calls; });
        // The box is destroyed with this item still waiting, while the frame that would have
        // delivered it runs only after the scope ends.
        box.Post(1);
    }
    Frames(1);
    EXPECT_EQ(calls, 0);
}

TEST_F(BoundedMailboxTest, HostDataMessagesAreBoundedAndTheOthersKept) {
    std::vector<std::string> got;
    HostMessages::Register("BoxObj", this, [&](const std::string& m, const std::string& a) { got.push_back(m + ":" + a); });
    HostMessages::Send("BoxObj", "Platform2Holm_OnConnectResultCB", "Connect");
    for (int i = 0; i < 10000; ++i)
        HostMessages::SendData("BoxObj", "Platform2Holm_OnReveiveDataSuccessIn9999", std::to_string(i));
    HostMessages::Send("BoxObj", "Platform2Holm_OnConnectResultCB", "DisConnect");
    EXPECT_EQ(HostMessages::PendingCount(), HostMessages::MAX_PENDING_DATA + 2);
    Frames(1);
    // The handler refers to the local got, so it has to be removed before this function returns.
    HostMessages::Unregister("BoxObj", this);
    ASSERT_EQ(got.size(), HostMessages::MAX_PENDING_DATA + 2);
    EXPECT_EQ(got.front(), "Platform2Holm_OnConnectResultCB:Connect");
    // The oldest data messages go first, so the first one left has the number 10000 minus the
    // limit.
    EXPECT_EQ(got[1], "Platform2Holm_OnReveiveDataSuccessIn9999:" + std::to_string(10000 - HostMessages::MAX_PENDING_DATA));
    EXPECT_EQ(got[got.size() - 2], "Platform2Holm_OnReveiveDataSuccessIn9999:9999");
    EXPECT_EQ(got.back(), "Platform2Holm_OnConnectResultCB:DisConnect");
}

TEST(DropReportTest, ReportsTheFirstDropAtOnceThenAtMostOncePerInterval) {
    // The report reads this variable as its clock, so the test moves time by hand.
    double now = 100;
    DropReport r(1.0, [&] { return now; });
    EXPECT_EQ(r.Count(0), 0u) << "nothing dropped, nothing to say";
    EXPECT_EQ(r.Count(), 1u);
    uint64_t said = 0;
    for (int i = 0; i < 999; ++i) {
        // 999 steps of 0.0005 add up to 0.4995, which stays within the one-second interval that
        // began at 100.
        now += 0.0005;
        said += r.Count();
    }
    EXPECT_EQ(said, 0u) << "within the second";
    now = 101.0;
    EXPECT_EQ(r.Count(), 1000u) << "everything since the last line, in one line";
    now = 101.5;
    EXPECT_EQ(r.Count(3), 0u);
    now = 50;  // a new run of the clock
    // The clock now reads less than at the last report. Waiting for 102 could silence the report
    // for a long time, so it speaks at once: the 3 held back plus this one make 4.
    EXPECT_EQ(r.Count(), 4u);
    // 1 + 999 + 1 + 3 + 1; the total goes on counting whether or not a drop was reported.
    EXPECT_EQ(r.total(), 1005u);
}
