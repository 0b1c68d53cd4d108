/*
 * Checks how NetController turns a ping into one yes or no for its caller and into the
 * isAccessNetwork flag. A Pinger runs the ping function away from the loop, and its answer reaches
 * the handler while frames run, so the tests step frames until results fills. Most tests replace
 * the static ping function with a substitute that sets the answer and its delay; the last one uses
 * the real ping.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "connection/NetController.h"
#include "connection/Pinger.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/scene/Scene.h"
#include "platform/engine/time/Clock.h"
#include "support/LogCapture.h"
#include "support/TestEnv.h"

namespace {
using connection::NetController;
using connection::Pinger;

class NetControllerTest : public bbtest::LoopTest {
protected:
    void SetUp() override {
        LoopTest::SetUp();
        nc = engine::GameObject::Create("net")->AddComponent<NetController>();
    }
    void TearDown() override {
        // The scene goes first, so that no component of this test is still around when the
        // substitute ping function is taken away. Clearing it matters because it is static and the
        // loopback test needs the real one.
        engine::Scene::Current().Reset();
        Pinger::SetPingFunction({});
        LoopTest::TearDown();
    }
    NetController* nc = nullptr;
    std::vector<bool> results;
};

TEST_F(NetControllerTest, EmptyAddressReportsFalseAtOnce) {
    bbtest::LogCapture cap;
    // Set to true beforehand, so that the false below must come from the ping and is not just a
    // starting value.
    nc->SetIsAccessNetwork(true);
    nc->Ping("", [this](bool ok) { results.push_back(ok); });
    Frames(1);
    EXPECT_EQ(results, (std::vector<bool>{false}));
    EXPECT_FALSE(nc->isAccessNetwork());
    EXPECT_TRUE(cap.Contains("current network access:False"));
    Frames(2);
    EXPECT_EQ(nc->gameObject()->GetComponent<Pinger>(), nullptr);
}

TEST_F(NetControllerTest, LateAnswerIsUnreachableAfterOneSecondAndNotReportedAgain) {
    std::atomic<bool> release{false};
    // Holds the answer back until the test releases it. Watching stop as well lets the wait end
    // when the ping is abandoned.
    Pinger::SetPingFunction([&](const std::string&, int, const std::atomic<bool>& stop) {
        while (!release && !stop) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return 1500;
    });
    nc->Ping("127.0.0.1", [this](bool ok) { results.push_back(ok); });
    double t0 = 0;
    // There is no real sleep here: each frame moves the loop's clock by 0.02 s, so the limit of
    // one second passes after about 50 of the 200 frames allowed.
    for (int i = 0; i < 200 && results.empty(); ++i) {
        Frames(1, 0.02);
        // The clock is read after the first frame, so the measured second can be off by a frame or
        // so; the tolerance of 0.05 s covers two and a half.
        if (i == 0) t0 = engine::Time::realtimeSinceStartup();
    }
    ASSERT_EQ(results, (std::vector<bool>{false}));
    EXPECT_NEAR(engine::Time::realtimeSinceStartup() - t0, 1.0, 0.05);
    // The ping now returns 1500, but the caller has had its false already and must not hear a
    // second result.
    release = true;
    Frames(5);
    EXPECT_EQ(results.size(), 1u);
}

TEST_F(NetControllerTest, AnswerWithinTheLimitIsReachable) {
    bbtest::LogCapture cap;
    Pinger::SetPingFunction([](const std::string&, int, const std::atomic<bool>&) { return 3; });
    nc->Ping("127.0.0.1", [this](bool ok) { results.push_back(ok); });
    // The answer comes from another thread, so real time has to pass too. Frames of 1 ms keep 500
    // rounds at half a second of loop time, below the one second limit.
    for (int i = 0; i < 500 && results.empty(); ++i) {
        Frames(1, 0.001);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(results, (std::vector<bool>{true}));
    EXPECT_TRUE(nc->isAccessNetwork());
    EXPECT_TRUE(cap.Contains("127.0.0.1 ping time:3"));
    EXPECT_TRUE(cap.Contains("current network access:True"));
}

TEST_F(NetControllerTest, TwoPingsReportToTheLatestHandler) {
    // A time of 1 counts as reachable and -1 as unreachable, so the two pings give different
    // results.
    Pinger::SetPingFunction([](const std::string& ip, int, const std::atomic<bool>&) { return ip == "a" ? 1 : -1; });
    std::vector<bool> first;
    nc->Ping("a", [&](bool ok) { first.push_back(ok); });
    nc->Ping("b", [this](bool ok) { results.push_back(ok); });
    for (int i = 0; i < 500 && results.size() < 2; ++i) {
        Frames(1, 0.001);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(first.empty());
    ASSERT_EQ(results.size(), 2u);
    // Both answers land in the second handler, one true and one false. They are counted, not
    // compared in order, since either ping may finish first.
    EXPECT_EQ(std::count(results.begin(), results.end(), true), 1);
}

// The real ping of 127.0.0.1: reachable where ICMP datagram sockets are allowed, otherwise a
// clear log line and unreachable.
TEST_F(NetControllerTest, RealPingOfLoopback) {
    bbtest::LogCapture cap;
    nc->Ping("127.0.0.1", [this](bool ok) { results.push_back(ok); });
    for (int i = 0; i < 300 && results.empty(); ++i) {
        Frames(1, 0.01);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(results.size(), 1u);
    if (!results[0]) {
        EXPECT_TRUE(cap.Contains("ICMP datagram sockets are not allowed here")) << cap.Joined();
    }
}

}  // namespace
