/*
 * Drives DesktopHostActivity through its string-named calls against a fake robot on the loopback
 * address, and checks the callbacks it sends. A call goes out by socket, the answer arrives on
 * another thread, is queued in HostMessages and reaches the fixture's msgs only when the frame
 * loop steps. Tests therefore call Make first, then Pump until the expected callback is there.
 * Loop time and real time are separate: heartbeats and the connection time-out follow the dt given
 * to Step, while sockets need real waiting. The last tests cover Base64, frame building and
 * splitting, and stored settings.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "FakeRobot.h"
#include "platform/engine/core/AppVersion.h"
#include "platform/engine/store/PlayerPrefs.h"
#include "platform/engine/time/FrameLoop.h"
#include "platform/host/Base64.h"
#include "platform/host/Crc32.h"
#include "platform/host/DesktopHostActivity.h"
#include "platform/host/FileTransferReceiver.h"
#include "support/LogCapture.h"
#include "support/TestEnv.h"

using namespace hostactivity;

namespace {

struct Msg {
    std::string method, arg;
};

class DesktopHostTest : public bbtest::LoopTest {
protected:
    // Filled by the handler while the loop steps on the test's own thread, so it needs no lock.
    std::vector<Msg> msgs;
    bbtest::FakeRobot robot;

    void SetUp() override {
        LoopTest::SetUp();
        HostMessages::Register("RecvObj", this, [this](const std::string& m, const std::string& a) { msgs.push_back({m, a}); });
    }
    void TearDown() override {
        // Shut down while the receiver is still registered and the robot still exists; both are
        // used by the activity's traffic.
        if (host) host->Shutdown();
        host.reset();
        HostMessages::Unregister("RecvObj", this);
        LoopTest::TearDown();
    }
    // Leaves robotAddress unset, so a test either scans for the robot or fills the address in
    // before Make.
    HostSettings Settings() {
        HostSettings s;
        s.localAddress = "127.0.0.1";
        s.broadcastAddress = "127.0.0.1";
        s.discoveryPort = robot.discoveryPort();
        // Zero lets the system choose a free port, so the tests don't compete for a fixed one.
        s.replyPort = 0;
        s.dataPort = robot.dataPort();
        // Screen data goes to the same fake port as robot data. The replies are told apart by the
        // callback they cause, not by the robot's port.
        s.screenPort = robot.dataPort();
        s.tcpPort = robot.tcpPort();
        s.scanGapMs = 50;
        s.fileTimeoutMs = 2000;
        return s;
    }
    std::shared_ptr<DesktopHostActivity> host;
    // Replacing host does not shut the old one down here; a test that calls Make twice does that
    // itself first.
    void Make(HostSettings s) {
        host = std::make_shared<DesktopHostActivity>(s);
        // Names the receiver registered in SetUp; the callbacks are looked for under that name.
        host->Call("Holm2Platform_InitScanLib", {std::string("RecvObj")});
    }
    // Runs frames of dt until pred holds (bounded in real time).
    bool Pump(const std::function<bool()>& pred, double dt = 0, int ms = 3000) {
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        // The condition is tested before the first step and before the deadline, so one that
        // already holds runs no frame. With the default dt of 0 the loop clock stands still, and
        // waiting for a socket can't set off a heartbeat or a time-out.
        while (!pred()) {
            if (std::chrono::steady_clock::now() > until) return false;
            engine::FrameLoop::Main().Step(dt);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    int Count(const std::string& method) const {
        int n = 0;
        for (auto& m : msgs) n += m.method == method;
        return n;
    }
    // Keeps the order of arrival, so an index here is the n-th callback of that name.
    std::vector<std::string> Args(const std::string& method) const {
        std::vector<std::string> v;
        for (auto& m : msgs)
            if (m.method == method) v.push_back(m.arg);
        return v;
    }
};

}  // namespace

TEST_F(DesktopHostTest, SendDataGoesOutUnchangedAndRepliesComeBackAsBase64OnTheLoop) {
    auto s = Settings();
    s.robotAddress = "127.0.0.1";
    Make(s);
    // Two marker bytes, then a length of 8 for the bytes after it, three header bytes, a four-byte
    // index and a check byte. The first eleven bytes add up to 0x12F, whose low byte is the final
    // 0x2F.
    std::vector<uint8_t> frame = {0xAA, 0x55, 0x00, 0x08, 0x10, 0x11, 0x06, 0, 0, 0, 1, 0x2F};
    for (int i = 0; i < 5; ++i)  // frame 1 is `frame`
        host->Call("Holm2Platform_SendData", {HostBytes(BuildRobotFrame(0x10, 0x11, 0x06, uint8_t(i), {}))});
    ASSERT_TRUE(Pump([&] { return Count("Platform2Holm_OnReveiveDataSuccessIn9999") == 5; }));
    auto got = robot.datagrams();
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(got[1], frame);
    auto args = Args("Platform2Holm_OnReveiveDataSuccessIn9999");
    for (int i = 0; i < 5; ++i) {  // in the order the robot answered
        auto bytes = Base64::Decode(args[size_t(i)]);
        ASSERT_TRUE(bytes);
        // The fake robot sends back what it got with 0xEE added, so a reply is one byte longer and
        // can't be confused with the request.
        ASSERT_EQ(bytes->size(), frame.size() + 1);
        // Byte 10 is the low byte of the index, which holds i for the i-th frame sent.
        EXPECT_EQ((*bytes)[10], i);
        EXPECT_EQ(bytes->back(), 0xEE);
    }

    host->Call("Holm2Platform_SendData8686", {HostBytes{1, 2, 3}});
    ASSERT_TRUE(Pump([&] { return Count("Platform2Holm_OnReceiveScreenDataSuccess8686") == 1; }));
    EXPECT_EQ(*Base64::Decode(Args("Platform2Holm_OnReceiveScreenDataSuccess8686")[0]), (HostBytes{1, 2, 3, 0xEE}));
}

// The data socket takes only the robot's datagrams, and of those that begin as a frame only the
// good frames: anything else costs nothing once read.
TEST_F(DesktopHostTest, DataFromOtherSendersAndBrokenFramesIsDropped) {
    auto s = Settings();
    s.robotAddress = "127.0.0.1";
    Make(s);
    // The first send opens the data socket; its local port is needed as the target below. The
    // reply to it is args[0].
    host->Call("Holm2Platform_SendData", {HostBytes{1}});
    ASSERT_TRUE(Pump([&] { return Count("Platform2Holm_OnReveiveDataSuccessIn9999") == 1; }));
    const Endpoint to{*ParseIPv4("127.0.0.1"), host->DataLocalPort()};
    ASSERT_GT(to.port, 0);
    // A second loopback address plays another sender on the same machine.
    auto stranger = *Socket::BindUdp(*ParseIPv4("127.0.0.2"), 0, false, nullptr);
    // Has the robot's address but not the port the fake robot uses, so the good frame below gets
    // through on the address alone.
    auto robotSide = *Socket::BindUdp(*ParseIPv4("127.0.0.1"), 0, false, nullptr);
    auto good = BuildRobotFrame(8, 240, 6, 1, {1, 2, 3, 4});
    auto bad = good;
    // Flips one bit of the check byte and leaves the rest of the frame correct.
    bad.back() ^= 1;
    auto cut = good;
    // Nine bytes end inside the index, well short of the length the frame announces.
    cut.resize(9);
    ASSERT_TRUE(stranger.SendTo(to, good));
    ASSERT_TRUE(robotSide.SendTo(to, bad));
    ASSERT_TRUE(robotSide.SendTo(to, cut));
    ASSERT_TRUE(robotSide.SendTo(to, {0x42, 0x43}));  // raw data goes on whole
    ASSERT_TRUE(robotSide.SendTo(to, good));
    ASSERT_TRUE(Pump([&] { return Count("Platform2Holm_OnReveiveDataSuccessIn9999") >= 3; }));
    // The condition never holds, so this simply runs the loop for 100 ms more. A datagram that was
    // wrongly let through would turn up now and make the count exceed 3.
    Pump([] { return false; }, 0, 100);
    auto args = Args("Platform2Holm_OnReveiveDataSuccessIn9999");
    ASSERT_EQ(args.size(), 3u);
    // The order matters as well as the number: the raw bytes were sent before the good frame.
    EXPECT_EQ(*Base64::Decode(args[1]), (HostBytes{0x42, 0x43}));
    EXPECT_EQ(*Base64::Decode(args[2]), good);
}

TEST_F(DesktopHostTest, CloseAllSocketEndsTheDataListenersAndSendDataStartsAfresh) {
    auto s = Settings();
    s.robotAddress = "127.0.0.1";
    Make(s);
    // One send on each channel starts both listeners, and the wait for both replies shows they are
    // running before they are closed.
    host->Call("Holm2Platform_SendData", {HostBytes{1}});
    host->Call("Holm2Platform_SendData8686", {HostBytes{2}});
    ASSERT_TRUE(Pump([&] {
        return Count("Platform2Holm_OnReceiveScreenDataSuccess8686") == 1 &&
               Count("Platform2Holm_OnReveiveDataSuccessIn9999") == 1;
    }));

    // The listeners must end without the host shutting down; the call is made on a helper thread so
    // that a listener that never ends fails the test instead of hanging it.
    std::atomic<bool> closed{false};
    std::thread closer([&] {
        host->Call("Holm2Platform_CloseAllSocket", {});
        closed = true;
    });
    // Allows about 3 s of real time for the call to return.
    for (int i = 0; i < 300 && !closed; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Copied before Shutdown, because releasing the listener lets the call return and would set
    // closed after all.
    bool endedInTime = closed;
    if (!endedInTime) host->Shutdown();  // releases a spinning listener so the thread can be joined
    closer.join();
    ASSERT_TRUE(endedInTime) << "CloseAllSocket did not return";

    // Removes the earlier replies, so the count of 1 below can only come from the new socket.
    msgs.clear();
    host->Call("Holm2Platform_SendData", {HostBytes{3}});
    ASSERT_TRUE(Pump([&] { return Count("Platform2Holm_OnReveiveDataSuccessIn9999") == 1; }));
    EXPECT_EQ(*Base64::Decode(Args("Platform2Holm_OnReveiveDataSuccessIn9999")[0]), (HostBytes{3, 0xEE}));
}

TEST_F(DesktopHostTest, CallbacksWaitForTheFrameLoop) {
    auto s = Settings();
    s.robotAddress = "127.0.0.1";
    Make(s);
    host->Call("Holm2Platform_SendData", {HostBytes{1}});
    // Waits without stepping the loop until the robot has the datagram; the pause after it gives
    // the reply time to come back and be queued.
    for (int i = 0; i < 200 && robot.datagrams().empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(msgs.empty()) << "a callback ran on a socket thread";
    // A step of zero length is enough: queued callbacks need a frame, not elapsed time.
    engine::FrameLoop::Main().Step(0);
    EXPECT_EQ(Count("Platform2Holm_OnReveiveDataSuccessIn9999"), 1);
}

TEST_F(DesktopHostTest, SendDataWithoutRobotAddressSendsNothing) {
    bbtest::LogCapture cap;
    Make(Settings());
    host->Call("Holm2Platform_SendData", {HostBytes{1, 2}});
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_TRUE(robot.datagrams().empty());
    EXPECT_TRUE(cap.Contains("no robot address"));
}

TEST_F(DesktopHostTest, ScanConnectsHeartbeatsAndTimesOutOnTheLoopClock) {
    auto s = Settings();
    s.appType = 1;
    Make(s);
    // No robot address is set, so it has to come from the robot's answer to the broadcast.
    host->Call("Holm2Platform_StartScanning", {std::string("1")});
    ASSERT_TRUE(Pump([&] { return Count("Platform2Holm_OnConnectResultCB") == 1; }));
    EXPECT_EQ(Args("Platform2Holm_OnGetIp"), std::vector<std::string>{"127.0.0.1"});
    EXPECT_EQ(Args("Platform2Holm_OnConnectResultCB")[0], "Connect");
    EXPECT_EQ(robot.discoveryRequests(), 1);  // the reply stopped the requests
    EXPECT_EQ(host->RobotAddress(), "127.0.0.1");
    EXPECT_EQ(std::get<std::string>(host->Call("Holm2Platform_GetSTM32Version", {})), "4.8.1.9");
    EXPECT_EQ(std::get<int>(host->Call("Holm2Platform_GetCeridaLanguage", {})), 1);
    // The fake robot answers as the other brain type here, so there is no brain version and -1
    // stands for none.
    EXPECT_EQ(std::get<int>(host->Call("Holm2Platform_GetBrainVersion", {})), -1);
    // The heartbeat reply was also handed on as robot data.
    ASSERT_GE(Count("Platform2Holm_OnReveiveDataSuccessIn9999"), 1);
    // The first data callback is the heartbeat reply itself, passed on as a whole frame.
    auto hb = ParseRobotFrame(*Base64::Decode(Args("Platform2Holm_OnReveiveDataSuccessIn9999")[0]));
    ASSERT_TRUE(hb);
    EXPECT_EQ(hb->first, 160);
    EXPECT_EQ(hb->second, 6);
    // Cerida heartbeat request: app type, ..., the robot address's last byte, index, 01.
    auto frames = robot.heartbeatFrames();
    // Exactly one, because Pump ran with dt 0 and the loop clock has not moved since the
    // connection.
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].second, 7);
    ASSERT_EQ(frames[0].body.size(), 13u);
    EXPECT_EQ(frames[0].body[0], 1);
    // The last byte of 127.0.0.1.
    EXPECT_EQ(frames[0].body[10], 1);
    EXPECT_EQ(frames[0].body[12], 1);

    // One heartbeat per second of loop time.
    for (int i = 1; i <= 30; ++i) {
        engine::FrameLoop::Main().Step(0.1);
        // The heartbeat sent on connecting counts as the first: step 9 still wants 1, step 10
        // wants 2 and step 30 wants 4.
        int want = 1 + i / 10;
        // Gives the socket real time without moving the loop clock, so the wait itself can't bring
        // the next heartbeat forward.
        ASSERT_TRUE(Pump([&] { return robot.heartbeats() >= want; })) << i;
        EXPECT_EQ(robot.heartbeats(), want) << i;
    }
    // The robot falls silent after answering the last one: "DisConnect" once, 8 s later.
    // The last reply reaches the loop (heartbeat replies are also reported as data).
    ASSERT_TRUE(Pump([&] { return Count("Platform2Holm_OnReveiveDataSuccessIn9999") == 4; }));
    robot.silent = true;
    // 79 steps of 0.1 s make 7.9 s, just under the limit.
    for (int i = 0; i < 79; ++i) {
        engine::FrameLoop::Main().Step(0.1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Delivers a message that is already queued without adding time, so an early disconnect could
    // not hide in the queue.
    engine::FrameLoop::Main().Step(0);
    EXPECT_EQ(Count("Platform2Holm_OnConnectResultCB"), 1) << "disconnected before 8 s";
    engine::FrameLoop::Main().Step(0.1);  // 8.0 s since the last reply
    // A sum of 0.1 s steps is not exact in binary, so one step more takes the clock clearly past 8
    // s. The empty step after it delivers the callback.
    engine::FrameLoop::Main().Step(0.1);
    engine::FrameLoop::Main().Step(0);
    ASSERT_EQ(Count("Platform2Holm_OnConnectResultCB"), 2);
    EXPECT_EQ(Args("Platform2Holm_OnConnectResultCB")[1], "DisConnect");
    EXPECT_FALSE(host->IsConnected());
    // Another 10 s of loop time, longer than the limit, must not report the same loss again.
    engine::FrameLoop::Main().StepFrames(20, 0.5);
    EXPECT_EQ(Count("Platform2Holm_OnConnectResultCB"), 2);
}

TEST_F(DesktopHostTest, CereboScanUsesTheHotspotRequestAndReportsTheBrainVersion) {
    auto s = Settings();
    s.brainType = 2;
    Make(s);
    // Set before the scan starts, so the robot answers in this mode from the first request.
    robot.cerebo = true;
    host->Call("Holm2Platform_StartScanning", {std::string("0")});
    ASSERT_TRUE(Pump([&] { return Count("Platform2Holm_OnConnectResultCB") == 1; }));
    EXPECT_EQ(Args("Platform2Holm_OnConnectResultCB")[0], "Connect");
    // This brain type has its own heartbeat request: second byte 4 with a body of 10 bytes,
    // against 7 and 13 in the scan test above.
    EXPECT_EQ(robot.heartbeatFrames().at(0).second, 4);
    EXPECT_EQ(robot.heartbeatFrames().at(0).body.size(), 10u);
    EXPECT_EQ(std::get<int>(host->Call("Holm2Platform_GetBrainVersion", {})), 0x0102);
    EXPECT_EQ(std::get<std::string>(host->Call("Holm2Platform_GetSTM32Version", {})), "4.8.1.9");
}

TEST_F(DesktopHostTest, ScanWithoutAnswerOrRefusedReportsDisConnect) {
    bbtest::LogCapture cap;
    {
        auto s = Settings();
        s.discoveryPort = 9;  // nobody listens there on 127.0.0.1
        Make(s);
        host->Call("Holm2Platform_StartScanning", {std::string("1")});
        // The loop clock stands still here too, so the scan has to give up in real time, within
        // the 3 s Pump allows.
        ASSERT_TRUE(Pump([&] { return Count("Platform2Holm_OnConnectResultCB") == 1; }));
        EXPECT_EQ(Args("Platform2Holm_OnConnectResultCB")[0], "DisConnect");
        EXPECT_TRUE(Args("Platform2Holm_OnGetIp").empty());
        // Ends the first activity before Make replaces it, so its late callbacks can't mix with
        // those of the second part.
        host->Shutdown();
    }
    msgs.clear();
    // This robot is found by the scan but turns the connection down, so the result is the same
    // "DisConnect" reached by another way.
    robot.refuse = true;
    Make(Settings());
    host->Call("Holm2Platform_StartScanning", {std::string("1")});
    ASSERT_TRUE(Pump([&] { return Count("Platform2Holm_OnConnectResultCB") == 1; }));
    EXPECT_EQ(Args("Platform2Holm_OnConnectResultCB")[0], "DisConnect");
    EXPECT_TRUE(cap.Contains("请勿重复连接机器人！"));
    EXPECT_EQ(robot.heartbeats(), 0);
}

TEST_F(DesktopHostTest, VersionBeforeAnyHeartbeatIsNone) {
    Make(Settings());
    // An empty result, not an empty string: callers can tell that no version is known yet.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(host->Call("Holm2Platform_GetSTM32Version", {})));
    EXPECT_EQ(std::get<int>(host->Call("Holm2Platform_GetCeridaLanguage", {})), 0);
    EXPECT_EQ(std::get<int>(host->Call("Holm2Platform_GetBrainVersion", {})), -1);
}

TEST_F(DesktopHostTest, OpenAndCloseHeartBeatAndDisConnect) {
    auto s = Settings();
    s.robotAddress = "127.0.0.1";
    Make(s);
    // Connects straight to the configured address, with no scan before it.
    host->Call("Holm2Platform_OpenHeartBeat", {});
    ASSERT_TRUE(Pump([&] { return Count("Platform2Holm_OnConnectResultCB") == 1; }));
    EXPECT_EQ(Args("Platform2Holm_OnConnectResultCB")[0], "Connect");
    host->Call("Holm2Platform_CloseHeartBeat", {});
    // Read after closing, so a heartbeat sent before that is already in the number.
    int before = robot.heartbeats();
    // 15 s of loop time, nearly twice the 8 s after which a silent robot counts as lost.
    engine::FrameLoop::Main().StepFrames(30, 0.5);
    EXPECT_EQ(robot.heartbeats(), before);
    EXPECT_EQ(Count("Platform2Holm_OnConnectResultCB"), 1) << "no time-out without the keep-alive";
    host->Call("Holm2Platform_DisConnect", {});
    ASSERT_TRUE(Pump([&] { return Count("Platform2Holm_OnConnectResultCB") == 2; }));
    EXPECT_EQ(Args("Platform2Holm_OnConnectResultCB")[1], "DisConnect");
}

TEST_F(DesktopHostTest, OpenHeartBeatAfterTheRobotDroppedTheConnectionConnectsAgain) {
    auto s = Settings();
    s.robotAddress = "127.0.0.1";
    Make(s);
    host->Call("Holm2Platform_OpenHeartBeat", {});
    ASSERT_TRUE(Pump([&] { return Count("Platform2Holm_OnConnectResultCB") == 1; }));
    robot.DropConnections();
    // No reply any more: lost after the time-out on the loop's clock.
    ASSERT_TRUE(Pump([&] { return Count("Platform2Holm_OnConnectResultCB") == 2; }, 0.5));
    // The wait above used frames of 0.5 s, so the 8 s limit is reached after some sixteen frames
    // and not in real time.
    EXPECT_EQ(Args("Platform2Holm_OnConnectResultCB")[1], "DisConnect");
    // The old connection is dead, so this has to open a new one; sending on the old one would
    // never give a third result.
    host->Call("Holm2Platform_OpenHeartBeat", {});
    ASSERT_TRUE(Pump([&] { return Count("Platform2Holm_OnConnectResultCB") == 3; }));
    EXPECT_EQ(Args("Platform2Holm_OnConnectResultCB")[2], "Connect");
}

TEST_F(DesktopHostTest, FileTransferReportsProgressAndResultByPath) {
    bbtest::TempDir dir;
    std::vector<ReceivedFile> got;
    std::mutex m;
    ReceiverConfig rc;
    rc.port = 0;
    FileTransferReceiver rx(rc, [&](const ReceivedFile& f, std::string*) {
        std::lock_guard lock(m);
        got.push_back(f);
        return FileVerdict::Accepted;
    });
    ASSERT_TRUE(rx.Start());
    auto s = Settings();
    s.robotAddress = "127.0.0.1";
    // Known only once the receiver has started, since it was asked for port 0.
    s.filePort = rx.port();
    // The part of the path below this root becomes the name the robot sees.
    s.fileNameRoot = dir.str();
    Make(s);
    std::vector<uint8_t> data(300 * 1024);
    // The values run through all 256 bytes before repeating, so a lost or shifted byte shows up in
    // the comparison.
    for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 7);
    std::filesystem::create_directories(dir / "extenddatas/cerida/08");
    auto fw = (dir / "extenddatas/cerida/08/fw.bin").string();
    bbtest::WriteBytes(fw, data);

    // The first number arrives as the app type and the second as the file type, as checked below.
    host->Call("Holm2Platform_SendCeridaData", {10, 3, fw});
    // Queued behind the real file, so it also shows that a failure is reported in its turn.
    host->Call("Holm2Platform_SendFileToRobot", {(dir / "missing.bin").string()});
    ASSERT_TRUE(Pump([&] { return Count("Platform2Holm_OnDownLoadFileResult") == 2; }));
    auto results = Args("Platform2Holm_OnDownLoadFileResult");
    // A result is the path as given, a semicolon and a code: 1 for a file that was accepted, 6 for
    // one that can't be found.
    EXPECT_EQ(results[0], fw + ";1");
    EXPECT_EQ(results[1], (dir / "missing.bin").string() + ";6");
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].name, "extenddatas/cerida/08/fw.bin");
    EXPECT_EQ(got[0].fileType, 3);
    EXPECT_EQ(got[0].appType, 10);
    EXPECT_EQ(got[0].data, data);
    auto progress = Args("Platform2Holm_OnDownloadFileProgress");
    ASSERT_GE(progress.size(), 3u);
    double last = -1;
    for (auto& p : progress) {
        // The prefix is the first file's path, so this also shows that the missing file reports no
        // progress.
        ASSERT_EQ(p.rfind(fw + ";", 0), 0u) << p;
        double v = std::stod(p.substr(fw.size() + 1));
        EXPECT_GE(v, last);
        last = v;
    }
    EXPECT_EQ(progress.back(), fw + ";1");
    // The progress callbacks of a file come before its result.
    size_t lastProgress = 0, result = 0;
    for (size_t i = 0; i < msgs.size(); ++i) {
        if (msgs[i].method == "Platform2Holm_OnDownloadFileProgress") lastProgress = i;
        // Keeps the first result only, which is the one of the file that was sent. Zero serves as
        // not found yet, since progress messages come before it.
        if (msgs[i].method == "Platform2Holm_OnDownLoadFileResult" && result == 0) result = i;
    }
    EXPECT_LT(lastProgress, result);
}

TEST_F(DesktopHostTest, UnreadablePathsReportFileMissingAndTheQueueGoesOn) {
    bbtest::TempDir dir;
    auto s = Settings();
    s.robotAddress = "127.0.0.1";
    Make(s);
    // Paths the system cannot even look up (a name longer than a file name may be, a path longer
    // than a path may be) are missing files like any other, not an error on the transfer thread.
    const std::vector<std::string> paths = {(dir / std::string(300, 'n')).string(),
                                            dir.str() + "/" + std::string(5000, 'p'),
                                            (dir / "missing.bin").string()};
    for (const auto& p : paths) host->Call("Holm2Platform_SendFileToRobot", {p, 4, 1});
    ASSERT_TRUE(Pump([&] { return Count("Platform2Holm_OnDownLoadFileResult") == 3; }));
    auto r = Args("Platform2Holm_OnDownLoadFileResult");
    // Results come in the order of the calls, one for each path, so a failed lookup doesn't stop
    // the queue.
    for (size_t i = 0; i < paths.size(); ++i) EXPECT_EQ(r[i], paths[i] + ";6");
}

TEST_F(DesktopHostTest, FileTransferWithoutRobotOrAfterPause) {
    bbtest::TempDir dir;
    auto path = (dir / "a.bin").string();
    bbtest::WriteBytes(path, std::vector<uint8_t>(100, 1));
    Make(Settings());  // no robot address
    host->Call("Holm2Platform_SendFileToRobot", {path, 4, 1});
    ASSERT_TRUE(Pump([&] { return Count("Platform2Holm_OnDownLoadFileResult") == 1; }));
    // Code 5 means that no connection to the robot was to be had, here for lack of an address.
    EXPECT_EQ(Args("Platform2Holm_OnDownLoadFileResult")[0], path + ";5");

    // A receiver that never answers holds the first transfer; pausing reports 8 for the queued one.
    ReceiverConfig rc;
    rc.port = 0;
    FileTransferReceiver rx(rc, nullptr);
    ASSERT_TRUE(rx.Start());
    rx.SetSilent(true);
    // The old activity has to end before Make replaces it with one that has an address.
    host->Shutdown();
    auto s = Settings();
    s.robotAddress = "127.0.0.1";
    s.filePort = rx.port();
    s.fileTimeoutMs = 300;
    msgs.clear();
    Make(s);
    host->Call("Holm2Platform_SendFileToRobot", {path, 4, 1});
    // Without this wait the first file might still be queued when the pause arrives, and no
    // transfer in progress would be tested.
    ASSERT_TRUE(Pump([&] { return host->IsSending(); }));
    // No such file exists, yet it is reported as paused and not as missing: a queued file is not
    // looked up before its turn.
    host->Call("Holm2Platform_SendFileToRobot", {path + "2", 4, 1});
    host->Call("Holm2Platform_PauseSendFileToRobot", {});
    ASSERT_TRUE(Pump([&] { return Count("Platform2Holm_OnDownLoadFileResult") == 2; }));
    auto r = Args("Platform2Holm_OnDownLoadFileResult");
    // The queued file is reported at once, the running one only when its transfer has stopped, so
    // the second call's result comes first.
    EXPECT_EQ(r[0], path + "2;8");
    EXPECT_EQ(r[1], path + ";8");  // paused while waiting for the silent robot

    msgs.clear();
    // A pause ends what was there but does not block later files.
    host->Call("Holm2Platform_SendFileToRobot", {path, 4, 1});
    ASSERT_TRUE(Pump([&] { return host->IsSending(); }));
    rx.Stop();  // the robot goes away during the transfer
    ASSERT_TRUE(Pump([&] { return Count("Platform2Holm_OnDownLoadFileResult") == 1; }));
    EXPECT_EQ(Args("Platform2Holm_OnDownLoadFileResult")[0], path + ";5");
}

TEST_F(DesktopHostTest, DesktopFallbacksAndBadCalls) {
    bbtest::LogCapture cap;
    Make(Settings());
    // Calls with no desktop counterpart still return a value of the expected type, so callers can
    // read it without a special case.
    EXPECT_FALSE(std::get<bool>(host->Call("Holm2Platform_IsUserLogin", {std::string("x")})));
    EXPECT_FALSE(std::get<bool>(host->Call("Holm2Platform_UploadRobotInfo", {3})));
    EXPECT_FALSE(std::get<bool>(host->Call("Holm2Platform_JumpToVirtualApp", {std::string("f")})));
    EXPECT_FALSE(std::get<bool>(host->Call("Holm2Platform_JumpToChartApp", {})));
    EXPECT_FALSE(std::get<bool>(host->Call("Holm2Platform_JumpToScratchApp", {})));
    EXPECT_EQ(std::get<std::string>(host->Call("Holm2Platform_GetPackVersionNum", {})), engine::PACKAGED_APP_VERSION);
    host->Call("Holm2Platform_OpenRTSP", {true, false, 10, 20, 300, 200, -5, 0});
    host->Call("Holm2Platform_HideSplash", {});
    EXPECT_TRUE(cap.Contains("Holm2Platform_OpenRTSP: not available on the desktop"));
    host->Call("Holm2Platform_RTSPCamera", {});
    // Even this fixed refusal comes as a callback through the loop, not from inside the call.
    engine::FrameLoop::Main().Step(0);
    EXPECT_EQ(Args("Platform2Holm_OnPhotoResult"), std::vector<std::string>{"0"});
    // Three ways to call wrongly, an unknown name, an argument of the wrong type and too few
    // arguments, end in the same exception.
    EXPECT_THROW(host->Call("Holm2Platform_NoSuchThing", {}), HostCallError);
    EXPECT_THROW(host->Call("Holm2Platform_SendData", {std::string("not bytes")}), HostCallError);
    EXPECT_THROW(host->Call("Holm2Platform_SendCeridaData", {1, 2}), HostCallError);
}

TEST_F(DesktopHostTest, InstalledActivityIsFoundByClassAndField) {
    // Does not fill the fixture's host, so TearDown has nothing to shut down and this test has to
    // uninstall the activity itself.
    auto a = DesktopHostActivity::Install(Settings());
    auto cls = HostActivity::Find("com.tessaly.Quenlogplay.MainActivity");
    ASSERT_EQ(cls, a);
    auto handler = cls->GetStaticField("holmWrapperHandler");
    ASSERT_TRUE(handler);
    EXPECT_EQ(std::get<std::string>(handler->Call("Holm2Platform_GetPackVersionNum", {})), engine::PACKAGED_APP_VERSION);
    EXPECT_EQ(cls->GetStaticField("other"), nullptr);
    // The registration can be found from anywhere in the process and would otherwise last into
    // later tests.
    DesktopHostActivity::Uninstall();
    EXPECT_EQ(HostActivity::Find("com.tessaly.Quenlogplay.MainActivity"), nullptr);
}

TEST(HostMessagesTest, UnknownReceiverIsDroppedWithALogLine) {
    // A plain TEST has no LoopTest fixture, so the engine's shared state is reset by hand.
    bbtest::ResetEngine();
    bbtest::LogCapture cap;
    HostMessages::Send("Nobody", "Platform2Holm_OnGetIp", "1.2.3.4");
    engine::FrameLoop::Main().Step(0);
    EXPECT_TRUE(cap.Contains("Platform2Holm_OnGetIp dropped"));
}

TEST(Base64Test, RoundTripAndStrictDecoding) {
    // Lengths 0 to 7 cover empty input and the three remainders of a division by three, and so no
    // padding, one sign and two.
    for (size_t n = 0; n < 8; ++n) {
        std::vector<uint8_t> v;
        for (size_t i = 0; i < n; ++i) v.push_back(uint8_t(0xF0 + i));
        EXPECT_EQ(*Base64::Decode(Base64::Encode(v)), v);
    }
    EXPECT_EQ(Base64::Encode(std::vector<uint8_t>{'M', 'a', 'n'}), "TWFu");
    EXPECT_EQ(*Base64::Decode("TWE="), (std::vector<uint8_t>{'M', 'a'}));
    // Wrong lengths, padding at the front or in the middle, too much padding, and characters
    // outside the alphabet. None of them may be decoded in part.
    for (const char* bad : {"TWF", "TW=u", "T===", "TWFu!A==", "=AAA", "TWFu TWFu", "AB=C"})
        EXPECT_FALSE(Base64::Decode(bad)) << bad;
}

TEST(RobotFramesTest, BuildSplitAndDotted) {
    auto f = BuildRobotFrame(0x10, 0x11, 0x06, 1, {});
    EXPECT_EQ(f, (std::vector<uint8_t>{0xAA, 0x55, 0x00, 0x08, 0x10, 0x11, 0x06, 0, 0, 0, 0x01, 0x2F}));
    // The body is full of the first marker byte, so a splitter that looked for markers inside a
    // frame would go wrong here.
    auto g = BuildRobotFrame(8, 160, 6, 2, std::vector<uint8_t>(11, 0xAA));
    // The stray 0xAA is followed by the real 0xAA 0x55. A splitter that took the stray byte as the
    // start and then threw away both would lose the first frame.
    std::vector<uint8_t> stream = {0x01, 0xAA};  // noise, then two frames split across pushes
    stream.insert(stream.end(), f.begin(), f.end());
    stream.insert(stream.end(), g.begin(), g.end());
    RobotFrameSplitter sp;
    std::vector<std::vector<uint8_t>> out;
    // Pushes of five bytes cut both frames in the middle, so the splitter has to keep the
    // unfinished part between calls. The min keeps the last push within the stream.
    for (size_t i = 0; i < stream.size(); i += 5) {
        auto part = sp.Push(stream.data() + i, std::min<size_t>(5, stream.size() - i));
        out.insert(out.end(), part.begin(), part.end());
    }
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0], f);
    EXPECT_EQ(out[1], g);
    // A part that is not a number becomes 0 and leaves the others in their places.
    EXPECT_EQ(DottedBytes("1.2.x.255"), (std::array<uint8_t, 4>{1, 2, 0, 255}));
    // 300 doesn't fit a byte and becomes 0; the two absent parts are 0 as well.
    EXPECT_EQ(DottedBytes("300.1"), (std::array<uint8_t, 4>{0, 1, 0, 0}));
}

TEST_F(DesktopHostTest, OpenHeartBeatWithNobodyListeningReportsDisConnect) {
    auto s = Settings();
    s.robotAddress = "127.0.0.1";
    {
        // Listens briefly only to learn a port that is free. The socket closes at the end of the
        // scope and its number is then one where nobody answers.
        auto l = Socket::ListenTcp(*ParseIPv4("127.0.0.1"), 0, nullptr);
        ASSERT_TRUE(l);
        s.tcpPort = l->LocalPort();
    }  // closed again: the connection is refused
    Make(s);
    host->Call("Holm2Platform_OpenHeartBeat", {});
    ASSERT_TRUE(Pump([&] { return Count("Platform2Holm_OnConnectResultCB") == 1; }));
    EXPECT_EQ(Args("Platform2Holm_OnConnectResultCB")[0], "DisConnect");
    // A failed connection must not leave the keep-alive on, or the loop would go on sending
    // heartbeats to nobody.
    EXPECT_FALSE(host->IsKeepAliveOn());
}

TEST_F(DesktopHostTest, SettingsComeFromTheStoreWithTheStandardDefaults) {
    // Read before anything is stored, so these are the defaults. A value left in the store by
    // another test would break these checks.
    auto d = HostSettings::Load();
    EXPECT_EQ(d.broadcastAddress, "255.255.255.255");
    EXPECT_EQ(d.discoveryPort, 7777);
    EXPECT_EQ(d.replyPort, 9999);
    EXPECT_EQ(d.dataPort, 9999);
    EXPECT_EQ(d.screenPort, 8686);
    EXPECT_EQ(d.tcpPort, 10086);
    EXPECT_EQ(d.filePort, 10087);
    engine::PlayerPrefs::SetString("net_broadcast_address", "127.0.0.1");
    engine::PlayerPrefs::SetInt("net_port_tcp", 4321);
    engine::PlayerPrefs::SetInt("host_file_port", 4322);
    engine::PlayerPrefs::SetString("host_robot_address", "127.0.0.1");
    auto s = HostSettings::Load();
    EXPECT_EQ(s.broadcastAddress, "127.0.0.1");
    EXPECT_EQ(s.tcpPort, 4321);
    EXPECT_EQ(s.filePort, 4322);
    EXPECT_EQ(s.robotAddress, "127.0.0.1");
}

TEST_F(DesktopHostTest, AnActivityFollowingTheStoreTakesPortsSetAfterItStartedWhenARobotIsHandedOver) {
    auto s = Settings();
    s.robotAddress = "127.0.0.1";
    // Kept aside because the next line overwrites both ports.
    const int realPort = s.dataPort;
    s.dataPort = s.screenPort = 1;  // stale: what the store said at start
    Make(s);
    host->FollowSettingsStore(true);
    engine::PlayerPrefs::SetString("net_local_ip", "127.0.0.1");
    engine::PlayerPrefs::SetString("net_broadcast_address", "127.0.0.1");
    engine::PlayerPrefs::SetInt("net_port_robot_data", realPort);
    engine::PlayerPrefs::SetInt("net_port_robot_screen", realPort);
    EXPECT_EQ(host->settings().dataPort, 1) << "nothing read before a connection starts";
    // Handing over an address is the moment at which the store is read again; after one frame the
    // new ports are in use.
    host->SetRobotAddress("127.0.0.1");  // what the app's connection controller does on a reply
    engine::FrameLoop::Main().Step(0);
    EXPECT_EQ(host->settings().dataPort, realPort);
    host->Call("Holm2Platform_SendData", {HostBytes{1}});
    ASSERT_TRUE(Pump([&] { return Count("Platform2Holm_OnReveiveDataSuccessIn9999") == 1; }));
    EXPECT_EQ(robot.datagrams().size(), 1u);

    // One made from explicit settings alone keeps them.
    host->FollowSettingsStore(false);
    engine::PlayerPrefs::SetInt("net_port_robot_data", 2);
    host->SetRobotAddress("127.0.0.1");
    engine::FrameLoop::Main().Step(0);
    // The port 2 now in the store is ignored, and the one taken over earlier stays.
    EXPECT_EQ(host->settings().dataPort, realPort);
}
