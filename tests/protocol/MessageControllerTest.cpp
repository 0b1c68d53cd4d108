/*
 * Drives MessageController from both ends and watches what leaves and what is delivered. Outgoing
 * messages are framed, queued and sent by a routine stepped by the frame loop, through a host link
 * that the fixture replaces with recorders. Incoming bytes may come from another thread; they wait
 * in a bounded queue until a frame dispatches them to script hooks or publishes them through the
 * Facade. Nothing received is seen before Frames runs, so tests call Receive first and step
 * afterwards. The later fixtures add a real UDP socket on loopback and the wiring to the host
 * classes.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "HexBytes.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/store/PlayerPrefs.h"
#include "platform/engine/time/Clock.h"
#include "platform/engine/time/FrameLoop.h"
#include "protocol/MessageConf.h"
#include "protocol/MessageController.h"
#include "protocol/MessageItem.h"
#include "protocol/Messages.h"
#include "protocol/NetSettings.h"
#include "shell/Facade.h"
#include "support/LogCapture.h"
#include "support/TestEnv.h"

namespace {
using namespace protocol;
using bbtest::Hex;
using bbtest::HexText;

// One call into the host link: the loop time at which it came, the bytes, and whether it used the
// 8686 route.
struct Sent {
    double time;
    Bytes frame;
    bool to8686;
};

class MessageControllerTest : public bbtest::LoopTest {
protected:
    // Without SetHostLink the controller would send through CallManager, as the wiring test at the
    // end relies on. The lambdas read robotIp and hostConnected when called, so a test can change
    // either one after SetUp.
    void SetUp() override {
        LoopTest::SetUp();
        go = engine::GameObject::Create("services");
        go->AddComponent<shell::Facade>();
        conf = go->AddComponent<MessageConf>();
        mc = go->AddComponent<MessageController>();
        MessageController::HostLink link;
        link.sendData = [this](const Bytes& b) { sent.push_back({engine::Time::time(), b, false}); };
        link.sendData8686 = [this](const Bytes& b) { sent.push_back({engine::Time::time(), b, true}); };
        link.robotIp = [this] { return robotIp; };
        link.isConnected = [this] { return hostConnected.load(); };
        mc->SetHostLink(link);
    }

    // Records every notification published under `name`.
    void Observe(const std::string& name) {
        shell::Facade::Instance()->RegisterObserver(name, shell::NotifyHandler([this](const shell::INotificationPtr& n) {
            published.push_back(n);
            return true;
        }));
    }

    // Builds a wire frame for arbitrary codes by passing a throwaway message through MessageItem,
    // which lets the tests fake replies. The body starts at index 11 and the length field is the
    // body size plus 8: Frame(161, 1, {i}) has 13 bytes and a length of 9.
    static Bytes Frame(uint8_t first, uint8_t second, const Bytes& body) {
        struct Raw : MessageBase {
            Bytes b;
            void Parse2Bytes() override { dataBytes = b; }
        };
        auto m = std::make_shared<Raw>();
        m->b = body;
        return MessageItem(m, first, second).messageItemBytes;
    }

    engine::GameObject* go = nullptr;
    MessageConf* conf = nullptr;
    MessageController* mc = nullptr;
    std::vector<Sent> sent;
    std::vector<shell::INotificationPtr> published;
    std::string robotIp = "127.0.0.1";
    // Atomic because a test flips it while the screen thread is running.
    std::atomic<bool> hostConnected{true};
};

TEST_F(MessageControllerTest, ThreeSendsInOneFrameLeaveTwoHundredthsApart) {
    // With steps of 0.02 each gap takes one frame, with 0.01 it takes two; the spacing must come
    // out the same, so it follows the clock and not the number of frames.
    for (double dt : {0.02, 0.01}) {
        sent.clear();
        mc->Send(std::make_shared<GetSTM32VersionRequest>());
        mc->Send(std::make_shared<FormatFlashRequest>());
        mc->Send(std::make_shared<QueryFlashSizeRequest>());
        const double t0 = engine::Time::time();
        // Send itself hands over the first frame, before any step of the loop; the other two wait
        // in the queue.
        ASSERT_EQ(sent.size(), 1u) << "the first frame leaves at once";
        for (int i = 0; i < 12; ++i) Frames(1, dt);
        ASSERT_EQ(sent.size(), 3u);
        EXPECT_NEAR(sent[0].time - t0, 0.0, 1e-9);
        EXPECT_NEAR(sent[1].time - t0, 0.02, 1e-6);
        EXPECT_NEAR(sent[2].time - t0, 0.04, 1e-6);
        EXPECT_EQ(sent[1].frame[6], 23);
        EXPECT_EQ(sent[2].frame[6], 24);
        // Also lets the second pass start clean: once the queue is drained the routine has ended,
        // and the next Send again leaves at once.
        EXPECT_FALSE(mc->isWork());
    }
}

TEST_F(MessageControllerTest, SendTimesEntryQueuesIdenticalCopies) {
    conf->SetSendTimes(17, 6, 3);
    bbtest::LogCapture cap;
    mc->Send(std::make_shared<GetSTM32VersionRequest>());
    Frames(5);
    ASSERT_EQ(sent.size(), 3u);
    // Equal bytes mean an equal sequence number too: the message is framed once and the result
    // queued three times, not framed three times.
    EXPECT_EQ(sent[0].frame, sent[1].frame);
    EXPECT_EQ(sent[1].frame, sent[2].frame);
    EXPECT_NEAR(sent[2].time - sent[0].time, 0.04, 1e-6);
    EXPECT_TRUE(cap.Contains("protocol::GetSTM32VersionRequest times:3"));
    EXPECT_TRUE(cap.Contains("<color=#FF0000>发送数据</color>AA,55,00,08,"));
    // The configured StopExecution pair is sent three times through Send3Times.
    sent.clear();
    mc->Send3Times(std::make_shared<StopExecution>());
    Frames(5);
    // Three in all: the count of 3 configured for the pair and the three of Send3Times do not
    // multiply to nine.
    EXPECT_EQ(sent.size(), 3u);
}

TEST_F(MessageControllerTest, ExplicitCodesAndRawBytes) {
    // Codes passed by hand go into bytes 5 and 6 of the frame in place of a looked-up pair.
    mc->Send(std::make_shared<NoneRequest>(), 50, 51);
    // Raw bytes get no header and no checksum; the 2 is the number of copies.
    mc->SendBytes(Hex("01 02 03"), 2);
    Frames(5);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].frame[5], 50);
    EXPECT_EQ(sent[0].frame[6], 51);
    EXPECT_EQ(HexText(sent[1].frame), "01 02 03");
    EXPECT_EQ(HexText(sent[2].frame), "01 02 03");
    // The first 20 characters are seven bytes: the header, the length 8 of an empty body, then
    // machine type and both codes, all 0.
    EXPECT_EQ(HexText(mc->GetBytes(std::make_shared<HotspotRequest>())).substr(0, 20), "AA 55 00 08 00 00 00");
}

TEST_F(MessageControllerTest, ScreenRoutineSendsTheWholeSharedQueue) {
    bbtest::LogCapture cap;
    // This call starts the 8686 routine. The SendBytes after it finds a routine at work and just
    // adds to the shared queue, so 0B takes the 8686 route as well.
    mc->SendBytesTo8686(Hex("0A"), 1);
    mc->SendBytes(Hex("0B"), 1);
    Frames(4);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_TRUE(sent[0].to8686);
    EXPECT_TRUE(sent[1].to8686) << "whichever routine runs sends every queued frame";
    EXPECT_EQ(cap.Count("send8686"), 2);
}

TEST_F(MessageControllerTest, InactiveObjectKeepsFramesQueued) {
    mc->SendBytes(Hex("01"), 1);
    mc->SendBytes(Hex("02"), 1);
    // 01 has already left with the first call. Deactivating the object halts the routine with 02
    // still queued, and the send of 03 meanwhile starts nothing, hence the count of 2.
    go->SetActive(false);
    Frames(3);
    EXPECT_EQ(sent.size(), 1u);
    mc->SendBytes(Hex("03"), 1);
    EXPECT_EQ(mc->SendQueueCount(), 2u);
    go->SetActive(true);
    // After reactivation the backlog goes out ahead of the new bytes: 02, 03, then 04.
    mc->SendBytes(Hex("04"), 1);
    Frames(5);
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(HexText(sent[1].frame), "02");
    EXPECT_EQ(HexText(sent[3].frame), "04");
}

// Disabling the component alone (its object stays active) does not stop its sending routine:
// a send meanwhile must not start a second one beside it.
TEST_F(MessageControllerTest, DisabledComponentKeepsOneSendingRoutine) {
    for (uint8_t b : {1, 2, 3}) mc->SendBytes({b}, 1);
    ASSERT_EQ(sent.size(), 1u);
    const double t0 = engine::Time::time();
    mc->SetEnabled(false);
    EXPECT_TRUE(mc->isWork());
    mc->SendBytes({4}, 1);
    // A second routine would have sent byte 4 at once, giving a size of 2 here and breaking the
    // 0.02 spacing checked below.
    EXPECT_EQ(sent.size(), 1u) << "only queued";
    Frames(10);
    ASSERT_EQ(sent.size(), 4u);
    for (size_t i = 0; i < sent.size(); ++i) {
        EXPECT_EQ(sent[i].frame, Bytes{static_cast<uint8_t>(i + 1)});
        EXPECT_NEAR(sent[i].time - t0, 0.02 * double(i), 1e-6) << "frame " << i;
    }
    EXPECT_FALSE(mc->isWork());
}

TEST_F(MessageControllerTest, RawDataGoesToTheSpecialHookWithPort9999) {
    std::vector<std::pair<int, Bytes>> special;
    mc->luaReceiveSpecail = [&](int port, const Bytes& b) { special.emplace_back(port, b); };
    mc->Receive(Hex("01 02 03"));
    // Starts like a frame but is too short to hold a header, so it is passed on as raw data.
    mc->Receive(Hex("AA 55 00"));
    mc->Receive({});
    Frames(1);
    // Three calls, two deliveries: the empty buffer is dropped.
    ASSERT_EQ(special.size(), 2u);
    EXPECT_EQ(special[0].first, 9999);
    EXPECT_EQ(HexText(special[0].second), "01 02 03");
    EXPECT_EQ(HexText(special[1].second), "AA 55 00");
}

TEST_F(MessageControllerTest, FiveFramesAreDispatchedThreeThenTwo) {
    std::vector<int> got;
    mc->AddMessageType(161, 1);
    mc->luaReceive = [&](int first, int second, int length, const Bytes& b) {
        EXPECT_EQ(first, 161);
        EXPECT_EQ(second, 1);
        // The length field, not the buffer size: 8 plus one body byte, while the buffer holds 13
        // bytes.
        EXPECT_EQ(length, 9);
        got.push_back(b[11]);
    };
    Frames(1);  // the controller starts
    // At most three frames are dispatched per step, so that a burst is spread over several: 0, 1,
    // 2 and then 3, 4.
    for (uint8_t i = 0; i < 5; ++i) mc->Receive(Frame(161, 1, {i}));
    Frames(1);
    EXPECT_EQ(got, (std::vector<int>{0, 1, 2}));
    Frames(1);
    EXPECT_EQ(got, (std::vector<int>{0, 1, 2, 3, 4}));
}

// A flood faster than 3 frames a frame keeps the newest MAX_RECEIVE_QUEUE frames, in order, and
// says so once a second at most.
TEST_F(MessageControllerTest, TheReceiveQueueIsBoundedAndKeepsTheNewest) {
    std::vector<int> got;
    mc->AddMessageType(161, 1);
    // Puts the counter back together from two body bytes; 9999 travels as 27 0F, which is 39 * 256
    // + 15.
    mc->luaReceive = [&](int, int, int, const Bytes& b) { got.push_back(b[11] << 8 | b[12]); };
    Frames(1);
    bbtest::LogCapture cap;
    for (int i = 0; i < 10000; ++i) {
        Bytes f = Frame(161, 1, {uint8_t(i >> 8), uint8_t(i)});
        f.reserve(65536);  // as read into a datagram buffer: the queue keeps no spare room
        mc->Receive(std::move(f));
    }
    const size_t cap_ = MessageController::MAX_RECEIVE_QUEUE;
    EXPECT_EQ(mc->ReceiveQueueCount(), cap_);
    // What is lost is exactly the overflow, and it is the oldest part: the first frame dispatched
    // later carries 10000 - cap_.
    EXPECT_EQ(mc->ReceiveDropped(), 10000 - cap_);
    EXPECT_EQ(cap.Count("receive queue full"), 1);
    // Three frames leave per step, and the extra step covers the remainder of the division.
    Frames(int(cap_ / 3) + 1);
    ASSERT_EQ(got.size(), cap_);
    for (size_t i = 0; i < cap_; ++i) ASSERT_EQ(got[i], int(10000 - cap_ + i));
    Frames(50);  // a second later on the loop's clock, the next drop is logged again
    // One frame more than fits into the empty queue, so exactly one is dropped and one new log
    // line is due.
    for (size_t i = 0; i <= cap_; ++i) mc->Receive(Frame(161, 1, {0, 0}));
    EXPECT_EQ(cap.Count("receive queue full"), 2);
}

TEST_F(MessageControllerTest, RepliesArePublishedUnderTheirNames) {
    Observe("GetSTM32VersionResponse");
    // The pair 240, 7 is published under its second code as text, not under the name of the class
    // registered for it below.
    Observe("7");
    Observe("HeartbeatResponse");
    conf->AddMessage(240, 7, MessageClass::Of<FormatFlashResponse>());
    bbtest::LogCapture cap;
    // A complete frame with no body: length 8, 12 bytes in all. It is still decoded and published,
    // with an empty version.
    mc->Receive(Hex("AA 55 00 08 10 F0 06 00 00 00 01 00"));
    // The size of 5 is read from the bytes after the leading 01.
    mc->Receive(Frame(240, 7, Hex("01 00 00 00 05")));
    mc->Receive(Frame(160, 4, Hex("01 00 02 01 02 03 04 00")));
    Frames(2);
    ASSERT_EQ(published.size(), 3u);
    auto v = std::dynamic_pointer_cast<GetSTM32VersionResponse>(published[0]->Body());
    ASSERT_TRUE(v);
    EXPECT_TRUE(v->STM32Version.empty());
    EXPECT_EQ(published[1]->Name(), "7");
    auto f = std::dynamic_pointer_cast<FormatFlashResponse>(published[1]->Body());
    ASSERT_TRUE(f);
    EXPECT_EQ(f->size, 5);
    auto h = std::dynamic_pointer_cast<HeartbeatResponse>(published[2]->Body());
    ASSERT_TRUE(h);
    EXPECT_EQ(h->robotVersion, 2);
    EXPECT_TRUE(published[2]->Type().empty());
    EXPECT_TRUE(cap.Contains("RecevieMessage:STM32Response,GetSTM32VersionResponse"));
    EXPECT_TRUE(cap.Contains("RecevieMessage:STM32Response,7"));
    EXPECT_TRUE(cap.Contains("type:protocol::HeartbeatResponse"));
    EXPECT_TRUE(cap.Contains("Receive datas : AA,55,00,08,10,F0,06,00,00,00,01,00"));
}

TEST_F(MessageControllerTest, ShortUnknownAndUnpublishedFrames) {
    Observe("QueryFlashSizeResponse");
    bbtest::LogCapture cap;
    // The length field says 0x20, so 32 + 4 = 36 bytes are needed, but only 20 are there. The
    // frame is given up before its codes are looked up, which is why neither a type nor a "not
    // exist" line is logged.
    Bytes shortFrame = Hex("AA 55 00 20 10 F0 0E 00 00 00 01");
    shortFrame.resize(20, 0);
    mc->Receive(shortFrame);
    Frames(1);
    EXPECT_TRUE(published.empty());
    EXPECT_TRUE(cap.Contains("data Length:32"));
    EXPECT_EQ(cap.Count("type:"), 0);
    EXPECT_EQ(cap.Count("not exist"), 0);

    // Complete by its own length, 7 + 4 = 11 bytes, yet 8 is the least a frame can state.
    mc->Receive(Hex("AA 55 00 07 10 F0 0E 00 00 00 01"));  // length below the header
    mc->Receive(Frame(240, 99, {}));
    Frames(1);
    EXPECT_TRUE(cap.Contains("firstMessageCode:240, secondMessageCode:99 not exist!"));

    // Registered under a first code that is not published (161): decoded, not published.
    conf->AddMessage(161, 5, MessageClass::Of<QueryFlashSizeResponse>());
    mc->Receive(Frame(161, 5, Hex("01 00 00 00 01")));
    // Bytes beyond the length field are ignored.
    Bytes longer = Frame(240, 14, Hex("02 00 00 00 09"));
    longer.insert(longer.end(), {0xEE, 0xEE, 0xEE});
    mc->Receive(longer);
    Frames(1);
    // Of the four frames since the short one, just the last is published; its three extra bytes do
    // not disturb the size of 9.
    ASSERT_EQ(published.size(), 1u);
    EXPECT_EQ(std::dynamic_pointer_cast<QueryFlashSizeResponse>(published[0]->Body())->size, 9);
}

TEST_F(MessageControllerTest, ScriptHooksRegisteredPairsAndLookup) {
    // Hooks are looked up by path when InitLuaMessageController runs; an empty function returned
    // by the lookup leaves that hook empty.
    MessageController::SetScriptLookup(
        {[](const std::string& path) -> MessageController::LuaReceive {
             EXPECT_EQ(path, "CSharpManager.recevieMessage");
             return [](int, int, int, const Bytes&) {};
         },
         [](const std::string&) { return MessageController::LuaReceiveSpecial{}; }});
    mc->AddMessageType(1, 2);
    // Also clears the pairs registered for scripts, so they have to be added after this call.
    mc->InitLuaMessageController();
    EXPECT_TRUE(static_cast<bool>(mc->luaReceive));
    EXPECT_FALSE(static_cast<bool>(mc->luaReceiveSpecail));
    EXPECT_FALSE(mc->MessageTypeExistLua(1, 2)) << "emptied";
    mc->AddMessageType(1, 2);
    mc->AddMessageType(1, 2);
    // Registrations are counted: after two adds, one removal still leaves the pair in place.
    mc->RemoveMessageType(1, 2);
    EXPECT_TRUE(mc->MessageTypeExistLua(1, 2));
    mc->RemoveMessageType(1, 2);
    EXPECT_FALSE(mc->MessageTypeExistLua(1, 2));
    // The lookup is static and would otherwise serve the controllers of later tests.
    MessageController::SetScriptLookup({});
}

TEST_F(MessageControllerTest, AThrowingHookDoesNotStopTheReceiveRoutine) {
    int calls = 0;
    mc->luaReceiveSpecail = [&](int, const Bytes&) {
        ++calls;
        throw std::runtime_error("script error");
    };
    mc->Receive(Hex("01"));
    mc->Receive(Hex("02"));
    // Both buffers are due in this step, so the first exception must not cost the second its turn
    // either.
    Frames(1);
    mc->Receive(Hex("03"));
    Frames(1);
    EXPECT_EQ(calls, 3);
}

TEST_F(MessageControllerTest, DestroyEmptiesTheFrameHookOnly) {
    mc->luaReceive = [](int, int, int, const Bytes&) {};
    mc->luaReceiveSpecail = [](int, const Bytes&) {};
    Frames(1);
    // Keeps the controller's memory alive past Destroy, so that its hooks can still be read below.
    auto keep = mc->SharedAs<MessageController>();
    engine::GameObject::Destroy(mc);
    Frames(1);
    EXPECT_EQ(MessageController::instance(), nullptr);
    EXPECT_FALSE(static_cast<bool>(keep->luaReceive));
    EXPECT_TRUE(static_cast<bool>(keep->luaReceiveSpecail));
}

// Four threads hand frames in while the loop runs: each is dispatched once, in per-thread order.
TEST_F(MessageControllerTest, StressFourThreadsReceive) {
    constexpr int kThreads = 4;
    constexpr int kPerThread = 25000;
    std::vector<std::vector<int>> seen(kThreads);
    mc->AddMessageType(161, 9);
    mc->luaReceive = [&](int, int, int, const Bytes& b) {
        int t = b[11];
        int seq = (b[12] << 16) | (b[13] << 8) | b[14];
        // Needs no lock: the hook runs inside Frames on the test's own thread, and the worker
        // threads touch nothing but Receive.
        seen[t].push_back(seq);
    };
    Frames(1);
    // Four body bytes, at indexes 11 to 14, hold the thread number and a 24-bit counter, high byte
    // first. Each thread patches its own copy, which spares it from building frames.
    Bytes templ = Frame(161, 9, {0, 0, 0, 0});
    std::atomic<int> done{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                Bytes f = templ;
                f[11] = static_cast<uint8_t>(t);
                f[12] = static_cast<uint8_t>(i >> 16);
                f[13] = static_cast<uint8_t>(i >> 8);
                f[14] = static_cast<uint8_t>(i);
                mc->Receive(std::move(f));
            }
            done++;
        });
    // The queue is bounded: what the loop cannot take in time is dropped, oldest first, and
    // counted. Every frame is either dispatched once, in its thread's order, or counted dropped.
    auto total = [&] {
        size_t n = 0;
        for (auto& s : seen) n += s.size();
        return n + mc->ReceiveDropped();
    };
    // Stops once all threads are done and the queue is empty; the frame limit keeps a stuck queue
    // from hanging the test. Even with nothing dropped, 100000 frames at three per step need about
    // 33334 steps.
    for (int frame = 0; frame < 200000 && (done.load() < kThreads || mc->ReceiveQueueCount() > 0); ++frame) {
        Frames(1, 0.001);
        // EXPECT and not ASSERT: returning from here with unjoined threads would end the whole
        // program.
        EXPECT_LE(mc->ReceiveQueueCount(), protocol::MessageController::MAX_RECEIVE_QUEUE);
    }
    for (auto& th : threads) th.join();
    // Takes whatever was still queued when the loop ended, so that the total below is final.
    Frames(200, 0.001);
    ASSERT_EQ(done.load(), kThreads);
    EXPECT_EQ(total(), size_t(kThreads) * kPerThread);
    for (int t = 0; t < kThreads; ++t) {
        // Rising but not necessarily consecutive, because dropped frames leave gaps.
        for (size_t i = 1; i < seen[t].size(); ++i) ASSERT_LT(seen[t][i - 1], seen[t][i]) << "thread " << t;
    }
    EXPECT_EQ(mc->ReceiveQueueCount(), 0u);
}

// ---- screen channel on loopback ----

int SendDatagram(const char* fromIp, int toPort, const Bytes& data) {
    int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    ::inet_pton(AF_INET, fromIp, &from.sin_addr);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0) {
        ::close(fd);
        return -1;
    }
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(toPort));
    ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    ssize_t n = ::sendto(fd, data.data(), data.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    ::close(fd);
    return static_cast<int>(n);
}

class ScreenChannelTest : public MessageControllerTest {
protected:
    void SetUp() override {
        MessageControllerTest::SetUp();
        // With port 0 the system picks a free one, which the tests read back through
        // ScreenLocalPort, so no fixed port has to be available.
        engine::PlayerPrefs::SetInt(NetSettings::LOCAL_SCREEN_PORT_KEY, 0);
        mc->luaReceiveSpecail = [this](int port, const Bytes& b) { screen.emplace_back(port, b); };
    }
    // Steps frames until n datagrams arrived or about `ms` passed.
    void WaitFor(size_t n, int ms = 2000) {
        for (int i = 0; i < ms / 5 && screen.size() < n; ++i) {
            Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    std::vector<std::pair<int, Bytes>> screen;
};

TEST_F(ScreenChannelTest, DatagramsFromTheRobotReachTheHookAsTenBytes) {
    mc->InitScreen();
    ASSERT_GT(mc->ScreenLocalPort(), 0);
    EXPECT_EQ(mc->strIP, "127.0.0.1");
    ASSERT_EQ(SendDatagram("127.0.0.1", mc->ScreenLocalPort(), Hex("01 02 03")), 3);
    WaitFor(1);
    ASSERT_EQ(screen.size(), 1u);
    EXPECT_EQ(screen[0].first, 8686);
    // The hook gets exactly ten bytes: three are filled up with zeros, and the twelve sent next
    // are cut.
    EXPECT_EQ(HexText(screen[0].second), "01 02 03 00 00 00 00 00 00 00");
    SendDatagram("127.0.0.1", mc->ScreenLocalPort(), Bytes(12, 0x7F));
    WaitFor(2);
    ASSERT_EQ(screen.size(), 2u);
    EXPECT_EQ(screen[1].second, Bytes(10, 0x7F));
    mc->CloseScreen();
    EXPECT_FALSE(mc->ScreenThreadAlive());
    EXPECT_EQ(mc->ScreenLocalPort(), 0);
}

TEST_F(ScreenChannelTest, OtherSendersAreDropped) {
    robotIp = "127.0.0.2";
    mc->InitScreen();
    ASSERT_GT(mc->ScreenLocalPort(), 0);
    // The foreign datagram goes first, so if it were let through it would show up as the first
    // element.
    SendDatagram("127.0.0.1", mc->ScreenLocalPort(), Hex("09"));
    if (SendDatagram("127.0.0.2", mc->ScreenLocalPort(), Hex("05")) < 0) GTEST_SKIP() << "no 127.0.0.2";
    WaitFor(1);
    // Waits a little for a second datagram that must not come; without it, a late one would go
    // unnoticed.
    WaitFor(2, 200);
    ASSERT_EQ(screen.size(), 1u);
    EXPECT_EQ(screen[0].second[0], 0x05);
}

TEST_F(ScreenChannelTest, ThreadEndsWhenTheHostReportsDisconnected) {
    mc->InitScreen();
    hostConnected = false;
    // About 150 ms of real time, in which the thread can notice the change before the datagram is
    // sent.
    for (int i = 0; i < 30; ++i) {
        Frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    SendDatagram("127.0.0.1", mc->ScreenLocalPort(), Hex("01"));
    WaitFor(1, 200);
    EXPECT_TRUE(screen.empty());
    // Destroying the controller with an open channel joins the thread.
    engine::GameObject::DestroyImmediate(go);
}

}  // namespace

// ---- wiring to the host bridge ----
#include "host/BaseCall.h"
#include "host/CallManager.h"
#include "host/RecvDataManager.h"
#include "platform/host/Base64.h"

namespace {

// Stands in for the platform side and keeps the two send routes apart by the flag: true for 8686.
class RecordingBridge : public host::BaseCall {
public:
    std::vector<std::pair<bool, protocol::Bytes>> sent;
    void SendData(const std::vector<uint8_t>& d, int) override { sent.emplace_back(false, d); }
    void SendData8686(const std::vector<uint8_t>& d, int) override { sent.emplace_back(true, d); }
};

class HostWiringTest : public bbtest::LoopTest {};

TEST_F(HostWiringTest, FramesGoToCallManagerAndHostDataComesBack) {
    auto* go = engine::GameObject::Create("services");
    go->AddComponent<shell::Facade>();
    go->AddComponent<protocol::MessageConf>();
    auto* cm = go->AddComponent<host::CallManager>();
    auto* recv = go->AddComponent<host::RecvDataManager>();
    auto* mc = go->AddComponent<protocol::MessageController>();
    auto* bridge = engine::GameObject::Create("bridge")->AddComponent<RecordingBridge>();
    Frames(1);
    cm->SetInsCall(bridge);
    mc->Send(std::make_shared<protocol::GetSTM32VersionRequest>());
    // Lets the first sending routine finish. Were it still running, it would also take the 8686
    // bytes, and the flag of the second entry would be false.
    Frames(3);
    mc->SendBytesTo8686({0x01}, 1);
    Frames(3);
    ASSERT_EQ(bridge->sent.size(), 2u);
    EXPECT_FALSE(bridge->sent[0].first);
    EXPECT_EQ(bridge->sent[0].second[6], 6);
    EXPECT_TRUE(bridge->sent[1].first);

    std::vector<std::string> names;
    shell::Facade::Instance()->RegisterObserver("GetSTM32VersionResponse",
                                                shell::NotifyHandler([&](const shell::INotificationPtr& n) {
                                                    names.push_back(n->Name());
                                                    return true;
                                                }));
    // Length 0x0C is 12: the four body bytes 1, 2, 3, 4 plus 8, so 16 bytes in all.
    protocol::Bytes frame{0xAA, 0x55, 0x00, 0x0C, 0x10, 0xF0, 0x06, 0, 0, 0, 1, 1, 2, 3, 4, 0};
    // The host hands its data over as Base64 text, and RecvDataManager passes the decoded bytes to
    // the controller; as elsewhere, delivery waits for the next frame.
    recv->Platform2Holm_OnReveiveDataSuccessIn9999(hostactivity::Base64::Encode(frame));
    std::vector<int> screenPorts;
    mc->luaReceiveSpecail = [&](int port, const protocol::Bytes&) { screenPorts.push_back(port); };
    recv->Platform2Holm_OnReceiveScreenDataSuccess8686(hostactivity::Base64::Encode(protocol::Bytes{5, 6}));
    Frames(1);
    EXPECT_EQ(names, (std::vector<std::string>{"GetSTM32VersionResponse"}));
    EXPECT_EQ(screenPorts, (std::vector<int>{8686}));

    recv->SetIp("127.1.2.3");
    recv->SetIsConnected(true);
    // The controller's default link asks RecvDataManager on each call, so values set long after
    // start-up are seen.
    EXPECT_EQ(mc->hostLink().robotIp(), "127.1.2.3");
    EXPECT_TRUE(mc->hostLink().isConnected());
    // The observer and the hook refer to vectors local to this test, so their owners are destroyed
    // before those vectors are.
    engine::GameObject::DestroyImmediate(go);
}

}  // namespace
