/*
 * Runs virtual robots inside the test process and talks to them over loopback sockets as the app
 * would, or calls their methods directly. AppSide binds its UDP socket first, because its port
 * goes into the robot's configuration as the place for replies. The robot is then started on ports
 * the system picks, and the test reads them from ports() before it sends or connects. FrameOf
 * turns a message into bytes, the frame readers cut the answers into frames, and Decode turns a
 * frame's body back into a message. Later tests cover stored files, programs and the live robot
 * moved by its host.
 */
#include "sim/VirtualRobot.h"

#include "platform/host/FileTransferSender.h"
#include "platform/host/RobotFrames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include "protocol/ConnectionRequests.h"
#include "protocol/ConnectionResponses.h"
#include "protocol/FlashMessages.h"
#include "protocol/MessageItem.h"
#include "protocol/MessagePairs.h"
#include "protocol/Q0Requests.h"
#include "protocol/Q56Requests.h"
#include "protocol/RunControlMessages.h"
#include "sim/Records.h"
#include "support/TestEnv.h"

namespace {

constexpr uint32_t LOOPBACK = 0x7F000001u;

void SendAll(hostactivity::Socket& s, const std::vector<uint8_t>& b) { EXPECT_TRUE(s.SendAll(b.data(), b.size(), 2000)); }

// Gives the bytes of a message framed with the code pair first and second. The caller supplies the
// pair, and a reply need not repeat it: the Cerida heartbeat goes out as 0, 7 and comes back with
// 6 as its second code.
template <typename M>
std::vector<uint8_t> FrameOf(std::shared_ptr<M> m, uint8_t first, uint8_t second) {
    return protocol::MessageItem(m, first, second).messageItemBytes;
}

// The app's end: a UDP socket for discovery replies and, once connected, a TCP socket.
class AppSide {
public:
    // Port 0 lets the system choose a free port, so a test must create its AppSide before the
    // robot's configuration that needs replyPort().
    AppSide() {
        std::string why;
        auto s = hostactivity::Socket::BindUdp(LOOPBACK, 0, false, &why);
        EXPECT_TRUE(s) << why;
        udp = std::move(*s);
    }
    uint16_t replyPort() const { return udp.LocalPort(); }

    // Waits (at most `ms`) for the next frame on UDP.
    std::optional<sim::RobotFrame> NextUdp(int ms = 3000) {
        // The steady clock keeps the deadline right even if the system time is changed during the
        // wait.
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < until) {
            // Frames already in the reader come first, since one datagram may have brought more
            // than one and the socket would not become readable again for them.
            if (auto f = udpReader.Next()) return f;
            // Waiting in slices of 20 ms brings control back to the deadline check.
            if (udp.WaitReadable(20) != 1) continue;
            auto d = udp.ReceiveFrom(nullptr);
            if (d) udpReader.Append(*d);
        }
        // One last look, for a frame that was appended just as the time ran out.
        return udpReader.Next();
    }
    bool Connect(uint16_t port) {
        std::string why;
        auto s = hostactivity::Socket::ConnectTcp({LOOPBACK, port}, 2000, &why);
        EXPECT_TRUE(s) << why;
        if (!s) return false;
        tcp = std::move(*s);
        return true;
    }
    // Returns nothing in two cases: the time ran out, or the connection ended. `closed` tells them
    // apart, so tests for a silent robot and for a dropped connection check it as well.
    std::optional<sim::RobotFrame> NextTcp(int ms = 3000) {
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < until) {
            if (auto f = tcpReader.Next()) return f;
            if (tcp.WaitReadable(20) != 1) continue;
            auto d = tcp.Receive();
            // An empty read that follows a readable socket means the robot closed its end; no
            // value is treated the same way.
            if (!d || d->empty()) {
                closed = true;
                return std::nullopt;
            }
            tcpReader.Append(*d);
        }
        return tcpReader.Next();
    }

    hostactivity::Socket udp, tcp;
    // Each socket has its own reader, because part of a TCP frame may stay buffered until the rest
    // arrives and must not mix with UDP bytes.
    sim::FrameReader udpReader, tcpReader;
    // Stays true once set, even after another Connect, so a test that reconnects uses a fresh
    // AppSide.
    bool closed = false;
};

class VirtualRobotTest : public bbtest::LoopTest {
protected:
    // All four of the robot's own ports are 0, so several robots can run at once without a clash.
    // The numbers really in use come from ports() after Start.
    sim::RobotConfig Config(sim::RobotKind kind, uint16_t replyPort) {
        sim::RobotConfig c;
        c.kind = kind;
        c.machineType = 8;
        c.discoveryPort = c.tcpPort = c.dataPort = c.filePort = 0;
        c.replyPort = replyPort;
        return c;
    }
};

// Fills an R from the body alone. The frame's codes are not looked at, so the caller must name the
// type that belongs to the reply.
template <typename R>
std::shared_ptr<R> Decode(const sim::RobotFrame& f) {
    auto r = std::make_shared<R>();
    r->SetDataBytes(f.body);
    return r;
}

}  // namespace

TEST_F(VirtualRobotTest, CereboDiscoveryConnectAndHeartbeats) {
    AppSide app;
    sim::VirtualRobot robot(Config(sim::RobotKind::Cerebo, app.replyPort()));
    std::string why;
    ASSERT_TRUE(robot.Start(&why)) << why;
    ASSERT_NE(robot.ports().tcp, 0);

    // The request goes to the discovery port, and the answer comes to the reply port set in the
    // configuration, which is the app's own UDP socket.
    app.udp.SendTo({LOOPBACK, robot.ports().discovery}, FrameOf(std::make_shared<protocol::HotspotRequest>(), 0, 0));
    auto reply = app.NextUdp();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->first, 160);
    EXPECT_EQ(reply->second, 0);
    EXPECT_EQ(reply->machineType, 8);
    auto hot = Decode<protocol::HotspotResponse>(*reply);
    EXPECT_EQ(hot->ips, (protocol::Bytes{127, 0, 0, 1}));
    EXPECT_TRUE(hot->connectable);

    ASSERT_TRUE(app.Connect(robot.ports().tcp));
    auto connect = std::make_shared<protocol::ConnectRequest>();
    connect->appVersion = "1.2.3.4";
    // The connect request is answered with a heartbeat, so the codes expected next are 160 and 4.
    SendAll(app.tcp, FrameOf(connect, 0, 2));
    auto hb = app.NextTcp();
    ASSERT_TRUE(hb);
    EXPECT_EQ(hb->first, 160);
    EXPECT_EQ(hb->second, 4);
    auto first = Decode<protocol::HeartbeatResponse>(*hb);
    // The second number of the version is the machine type, 8 here as set in Config.
    EXPECT_EQ(first->STM32Version, (protocol::Bytes{4, 8, 0, 0}));
    EXPECT_FALSE(first->running);
    // Each heartbeat request gets a reply, with its own sequence number.
    for (int i = 0; i < 3; ++i) {
        auto req = std::make_shared<protocol::HeartbeatRequest>();
        req->appVersion = "1.2.3.4";
        SendAll(app.tcp, FrameOf(req, 0, 4));
        auto r = app.NextTcp();
        ASSERT_TRUE(r) << i;
        EXPECT_EQ(r->second, 4);
        // The answer to the connect request was the first reply, so these three carry 2, 3 and 4.
        EXPECT_EQ(r->sequence, i + 2);
    }
    // One for the connect request and three for the heartbeats.
    EXPECT_EQ(robot.HeartbeatsAnswered(), 4);
}

TEST_F(VirtualRobotTest, CeridaDiscoveryConnectAndHeartbeats) {
    AppSide app;
    auto cfg = Config(sim::RobotKind::Cerida, app.replyPort());
    cfg.name = "lesson robot";
    cfg.languageType = 1;
    sim::VirtualRobot robot(cfg);
    ASSERT_TRUE(robot.Start());

    auto ask = std::make_shared<protocol::CeridaWIFIRequest>();
    ask->SetIp("127.0.0.1");
    app.udp.SendTo({LOOPBACK, robot.ports().discovery}, FrameOf(ask, 0, 5));
    auto reply = app.NextUdp();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->second, 5);
    EXPECT_EQ(reply->body.size(), 47u);
    auto wifi = Decode<protocol::CeridaWIFIResponse>(*reply);
    EXPECT_TRUE(wifi->tcpConnectable);
    EXPECT_EQ(wifi->mainMachineType, 8);
    EXPECT_EQ(wifi->ips, (protocol::Bytes{127, 0, 0, 1}));
    EXPECT_EQ(wifi->uniqueID.size(), 12u);
    // Compares just the 12 characters of the name that was set, so anything after them in the
    // field does not matter.
    EXPECT_EQ(wifi->name.substr(0, 12), "lesson robot");

    ASSERT_TRUE(app.Connect(robot.ports().tcp));
    // Heartbeats are sent straight after connecting: a Cerida answers them without a connect
    // request.
    for (int i = 0; i < 2; ++i) {
        auto req = std::make_shared<protocol::CeridaHeartbeatRequest>();
        req->appVersion = "1.0.0.0";
        req->ipEndPosition = 1;
        SendAll(app.tcp, FrameOf(req, 0, 7));
        auto r = app.NextTcp();
        ASSERT_TRUE(r);
        EXPECT_EQ(r->second, 6);
        auto hb = Decode<protocol::CeridaHeartbeatResponse>(*r);
        EXPECT_EQ(hb->STM32Version, (protocol::Bytes{4, 8, 0, 0}));
        EXPECT_EQ(hb->languageType, 1);
    }
    // A Cerida does not answer the Cerebo's Wi-Fi request.
    app.udp.SendTo({LOOPBACK, robot.ports().discovery}, FrameOf(std::make_shared<protocol::WIFIRequest>(), 0, 1));
    // Absence can be shown only by waiting, so this check takes the full 300 ms when it passes.
    EXPECT_FALSE(app.NextUdp(300));
}

TEST_F(VirtualRobotTest, ARefusingRobotSaysNotConnectable) {
    AppSide app;
    sim::VirtualRobot cerebo(Config(sim::RobotKind::Cerebo, app.replyPort()));
    sim::VirtualRobot cerida(Config(sim::RobotKind::Cerida, app.replyPort()));
    ASSERT_TRUE(cerebo.Start());
    ASSERT_TRUE(cerida.Start());
    // Refusing does not mean silence: both robots still answer discovery, but with the connectable
    // flag off.
    cerebo.SetRefuse(true);
    cerida.SetRefuse(true);
    app.udp.SendTo({LOOPBACK, cerebo.ports().discovery}, FrameOf(std::make_shared<protocol::WIFIRequest>(), 0, 1));
    auto r1 = app.NextUdp();
    // Both robots reply to the same UDP port, so the first answer is taken before the second robot
    // is asked. Otherwise the two could arrive in either order.
    ASSERT_TRUE(r1);
    EXPECT_EQ(r1->second, 255);
    EXPECT_FALSE(Decode<protocol::WIFIResponse>(*r1)->connectable);
    auto ask = std::make_shared<protocol::CeridaWIFIRequest>();
    ask->SetIp("127.0.0.1");
    app.udp.SendTo({LOOPBACK, cerida.ports().discovery}, FrameOf(ask, 0, 5));
    auto r2 = app.NextUdp();
    ASSERT_TRUE(r2);
    EXPECT_FALSE(Decode<protocol::CeridaWIFIResponse>(*r2)->tcpConnectable);
}

TEST_F(VirtualRobotTest, SilentSlowAndDroppingRobots) {
    AppSide app;
    sim::VirtualRobot robot(Config(sim::RobotKind::Cerida, app.replyPort()));
    ASSERT_TRUE(robot.Start());
    ASSERT_TRUE(app.Connect(robot.ports().tcp));
    // Sends a heartbeat request and does not wait for the answer, so each step can check for a
    // reply, a delay or silence itself.
    auto hb = [&] {
        auto req = std::make_shared<protocol::CeridaHeartbeatRequest>();
        req->appVersion = "1.0.0.0";
        SendAll(app.tcp, FrameOf(req, 0, 7));
    };
    robot.SetSilent(true);
    hb();
    EXPECT_FALSE(app.NextTcp(400));
    EXPECT_FALSE(app.closed);  // silent, not gone
    // The silent robot still reads and records the request; it just does not answer.
    EXPECT_EQ(robot.Received().size(), 1u);

    robot.SetSilent(false);
    robot.SetReplyDelay(0.3);
    // Taken before sending, so the measured time includes the whole delay. The bound of 290 ms
    // leaves 10 ms of slack below the 0.3 s that was set.
    auto sent = std::chrono::steady_clock::now();
    hb();
    ASSERT_TRUE(app.NextTcp());
    EXPECT_GE(std::chrono::steady_clock::now() - sent, std::chrono::milliseconds(290));

    robot.SetReplyDelay(0);
    robot.DropConnections();
    // No frame alone would also fit a slow robot; the `closed` check that follows shows that the
    // connection really ended.
    EXPECT_FALSE(app.NextTcp());
    EXPECT_TRUE(app.closed);
    // A new connection is accepted again.
    AppSide again;
    ASSERT_TRUE(again.Connect(robot.ports().tcp));
    auto req = std::make_shared<protocol::CeridaHeartbeatRequest>();
    req->appVersion = "1.0.0.0";
    SendAll(again.tcp, FrameOf(req, 0, 7));
    EXPECT_TRUE(again.NextTcp());
}

TEST_F(VirtualRobotTest, QueriesOverTheDataPort) {
    AppSide app;
    sim::VirtualRobot robot(Config(sim::RobotKind::Cerida, app.replyPort()));
    ASSERT_TRUE(robot.Start());
    std::vector<uint8_t> mp3(1000, 7);
    // Hands the file to the robot directly, without the transfer protocol, since this test is
    // about the queries.
    ASSERT_EQ(robot.ReceiveFile("cn/a.mp3", mp3, 17, 1), sim::FileAcceptance::Accepted);
    uint32_t crc = sim::Crc32(mp3.data(), mp3.size());

    auto q = std::make_shared<protocol::QueryFilesExistRequest>();
    q->AddQueryFile("cn/a.mp3", 1000, crc);      // present
    // One flipped bit in the checksum stands for a file with the same name and size but other
    // content.
    q->AddQueryFile("cn/a.mp3", 1000, crc ^ 1);  // other content
    q->AddQueryFile("cn/b.mp3", 5, 0);           // missing
    q->AddQueryFile("a.mp3", 1000, crc);         // by its file name alone
    hostactivity::Endpoint data{LOOPBACK, robot.ports().data};
    app.udp.SendTo(data, FrameOf(q, 1, 9));
    auto r = app.NextUdp();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->first, 160);
    EXPECT_EQ(r->second, 9);
    auto exists = Decode<protocol::QueryFilesExistResponse>(*r);
    ASSERT_TRUE(exists->exists);
    // The answers come in the order of the queries: the same file is found by its full path and by
    // its bare name.
    EXPECT_EQ(*exists->exists, (std::vector<bool>{true, false, false, true}));

    app.udp.SendTo(data, FrameOf(std::make_shared<protocol::QueryFlashSizeRequest>(), 17, 24));
    auto size = app.NextUdp();
    ASSERT_TRUE(size);
    EXPECT_EQ(size->second, 14);
    // The robot starts with 16 MiB free, 16777216 bytes, and the stored file takes 1000 of them.
    // Formatting below gives them back and empties the file list.
    EXPECT_EQ(Decode<protocol::QueryFlashSizeResponse>(*size)->size, int((16u << 20) - 1000));

    app.udp.SendTo(data, FrameOf(std::make_shared<protocol::FormatFlashRequest>(), 17, 23));
    auto format = app.NextUdp();
    ASSERT_TRUE(format);
    EXPECT_EQ(format->second, 13);
    EXPECT_EQ(Decode<protocol::FormatFlashResponse>(*format)->size, int(16u << 20));
    EXPECT_TRUE(robot.Files().empty());

    auto fs = std::make_shared<protocol::SetFSVersion>();
    // 258 does not fit in one byte, so a version cut down to its low byte would show up as 2.
    fs->version = 258;
    fs->languageType = 1;
    app.udp.SendTo(data, FrameOf(fs, 0, 84));
    // No reply to SetFSVersion is awaited, so the answer to this second request serves as the sign
    // that the robot has got past the first.
    app.udp.SendTo(data, FrameOf(std::make_shared<protocol::GetSTM32VersionRequest>(), 17, 6));
    auto v = app.NextUdp();
    ASSERT_TRUE(v);
    EXPECT_EQ(v->first, 240);
    EXPECT_EQ(Decode<protocol::GetSTM32VersionResponse>(*v)->STM32Version, (protocol::Bytes{4, 8, 0, 0}));
    EXPECT_EQ(robot.EnVersion(), 258);  // handled before the version request that followed it
}

TEST_F(VirtualRobotTest, FirmwareAndResourcesSurviveARestart) {
    bbtest::TempDir state("robotstate");
    AppSide app;
    auto cfg = Config(sim::RobotKind::Cerida, app.replyPort());
    cfg.stateDir = state.str();
    {
        // This robot lives only to the end of the block. It has to be gone before the next one
        // starts on the same state directory, or there would be no restart to test.
        sim::VirtualRobot robot(cfg);
        ASSERT_TRUE(robot.Start());
        std::string fw = "version:4.8.2.0\nfirmware image";
        std::string why;
        EXPECT_EQ(robot.ReceiveFile("fw.bin", {fw.begin(), fw.end()}, 3, 10, &why), sim::FileAcceptance::Accepted) << why;
        std::string other = "version:4.9.0.0\n";
        EXPECT_EQ(robot.ReceiveFile("fw9.bin", {other.begin(), other.end()}, 3, 10, &why), sim::FileAcceptance::Refused);
        EXPECT_NE(why.find("machine type 9, this robot is machine type 8"), std::string::npos) << why;
        // The "en" folder in the name makes this an English resource: EnVersion goes from 0 to 1
        // and CnVersion stays at 0.
        EXPECT_EQ(robot.ReceiveFile("extenddatas/cerida/08/en/b.mp3", {1, 2, 3}, 17, 1), sim::FileAcceptance::Accepted);
        EXPECT_EQ(robot.FirmwareVersion(), (std::array<uint8_t, 4>{4, 8, 2, 0}));
        EXPECT_EQ(robot.EnVersion(), 1);
        EXPECT_EQ(robot.CnVersion(), 0);
        // Firmware sent as a plain program transfer (application 1, no file type) still counts
        // when its version line names this machine type; a plain file does not.
        std::string plain = "version:4.8.2.5\n";
        EXPECT_EQ(robot.ReceiveFile("fw2.bin", {plain.begin(), plain.end()}, -1, 1), sim::FileAcceptance::Accepted);
        EXPECT_EQ(robot.FirmwareVersion(), (std::array<uint8_t, 4>{4, 8, 2, 5}));
        EXPECT_EQ(robot.ReceiveFile("notes.txt", {'h', 'i'}, -1, 1), sim::FileAcceptance::Accepted);
        EXPECT_EQ(robot.FirmwareVersion(), (std::array<uint8_t, 4>{4, 8, 2, 5}));
    }
    sim::VirtualRobot robot(cfg);
    ASSERT_TRUE(robot.Start());
    EXPECT_EQ(robot.FirmwareVersion(), (std::array<uint8_t, 4>{4, 8, 2, 5}));
    EXPECT_EQ(robot.EnVersion(), 1);
    // The two firmware files, the sound and the note. The refused firmware was not stored.
    ASSERT_EQ(robot.Files().size(), 4u);
    // The slashes of the name became underscores, so the file lies directly in "files" and not in
    // folders of its own.
    EXPECT_TRUE(std::filesystem::exists(state / "files" / "extenddatas_cerida_08_en_b.mp3"));
    // The heartbeat reports what it got.
    ASSERT_TRUE(app.Connect(robot.ports().tcp));
    // This checks that the restored versions also reach the app, not just the robot's own getters.
    auto req = std::make_shared<protocol::CeridaHeartbeatRequest>();
    req->appVersion = "1.0.0.0";
    SendAll(app.tcp, FrameOf(req, 0, 7));
    auto r = app.NextTcp();
    ASSERT_TRUE(r);
    auto hb = Decode<protocol::CeridaHeartbeatResponse>(*r);
    EXPECT_EQ(hb->STM32Version, (protocol::Bytes{4, 8, 2, 5}));
    EXPECT_EQ(hb->audioENVersion, 1);
}

TEST_F(VirtualRobotTest, RunsAReceivedProgramUntilToldToStop) {
    AppSide app;
    sim::VirtualRobot robot(Config(sim::RobotKind::Cerebo, app.replyPort()));
    ASSERT_TRUE(robot.Start());
    using namespace simtest;
    // Forever: move, wait 1 s.
    auto program = File({Header(), Name("loop"), Command(1, 560, V(0), V(10)), Command(2, 3, V(1)), Command(3, 24, V(1)),
                         End(4)});
    // Accepting a download file also starts it, which is why the program is already running on the
    // next line.
    ASSERT_EQ(robot.ReceiveFile("loop", program, -1, 1), sim::FileAcceptance::Accepted);
    EXPECT_TRUE(robot.ProgramRunning());
    // The heartbeat says a program is running.
    ASSERT_TRUE(app.Connect(robot.ports().tcp));
    auto req = std::make_shared<protocol::HeartbeatRequest>();
    req->appVersion = "1.0.0.0";
    SendAll(app.tcp, FrameOf(req, 0, 4));
    auto r = app.NextTcp();
    ASSERT_TRUE(r);
    EXPECT_TRUE(Decode<protocol::HeartbeatResponse>(*r)->running);

    // Starts as zeros, so if the table has no StopExecution entry the check below fails with a
    // clear message instead of sending a meaningless frame.
    protocol::CodePair stop{};
    for (const auto& e : protocol::MessagePairs::Load().entries)
        if (e.className == "StopExecution") stop = e.pair;
    ASSERT_NE(stop.first, 0) << "StopExecution has no pair in config/message_pairs.json";
    auto m = std::make_shared<protocol::StopExecution>();
    m->setMessID(5);
    app.udp.SendTo({LOOPBACK, robot.ports().data}, FrameOf(m, stop.first, stop.second));
    // The program loops for ever, so an end within 3 s can only come from the stop message, which
    // the status "stopped" confirms.
    EXPECT_TRUE(robot.WaitProgramEnd(3));
    EXPECT_NE(robot.LastProgramSummary().find("\"status\":\"stopped\""), std::string::npos) << robot.LastProgramSummary();

    std::string why;
    // Three bytes cannot be a download file, because its size must be a multiple of 40. RunProgram
    // reports this by returning false and filling in the reason.
    EXPECT_FALSE(robot.RunProgram({1, 2, 3}, &why));
    EXPECT_NE(why.find("not a whole number of 40-byte records"), std::string::npos);
}

TEST_F(VirtualRobotTest, LiveCommandsActAndAreAnswered) {
    AppSide app;
    sim::VirtualRobot robot(Config(sim::RobotKind::Cerida, app.replyPort()));
    ASSERT_TRUE(robot.Start());
    std::map<std::string, protocol::CodePair> pairs;
    for (const auto& e : protocol::MessagePairs::Load().entries) pairs[e.className] = e.pair;
    // Checked first because operator[] on the map would quietly add a zero pair for a name that is
    // not there.
    ASSERT_TRUE(pairs.count("Q56AspirationStartRequest") && pairs.count("ScratchReceive"));
    hostactivity::Endpoint data{LOOPBACK, robot.ports().data};
    app.udp.SendTo(data, FrameOf(std::make_shared<protocol::Q56AspirationStartRequest>(41, 70),
                                 pairs["Q56AspirationStartRequest"].first, pairs["Q56AspirationStartRequest"].second));
    auto r = app.NextUdp();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->first, pairs["ScratchReceive"].first);
    EXPECT_EQ(r->second, pairs["ScratchReceive"].second);
    // The reply repeats the message number of the request, 41, which is how an answer is matched
    // to its command.
    EXPECT_EQ(Decode<protocol::ScratchReceive>(*r)->messID, 41);
    // The command changes the live robot itself, not just the reply: suction is on at the power of
    // 70 that was sent.
    EXPECT_TRUE(robot.LiveRobot().suction);
    EXPECT_EQ(robot.LiveRobot().suctionPower, 70);

    app.udp.SendTo(data, FrameOf(std::make_shared<protocol::Q0ObstaclesDistanceRequest>(42),
                                 pairs["Q0ObstaclesDistanceRequest"].first, pairs["Q0ObstaclesDistanceRequest"].second));
    auto d = app.NextUdp();
    ASSERT_TRUE(d);
    auto sr = Decode<protocol::ScratchReceive>(*d);
    EXPECT_EQ(sr->messID, 42);
    EXPECT_EQ(sr->value, 255);  // nothing in range on an empty floor
}

TEST_F(VirtualRobotTest, StartFailsClearlyOnABadHostOrAPortInUse) {
    sim::RobotConfig cfg;
    // Well formed as an address, but it is the broadcast address, so Start must fail and give that
    // as the reason.
    cfg.host = "255.255.255.255";
    sim::VirtualRobot bad(cfg);
    std::string why;
    EXPECT_FALSE(bad.Start(&why));
    EXPECT_NE(why.find("broadcast"), std::string::npos) << why;

    // No reply is read in this test, so any number will do as the reply port.
    auto c = Config(sim::RobotKind::Cerida, 9);
    sim::VirtualRobot first(c);
    ASSERT_TRUE(first.Start());
    // Only the TCP port is shared; the others stay 0, so the failure must come from this one. The
    // first robot has to stay alive to keep the port taken.
    c.tcpPort = first.ports().tcp;
    sim::VirtualRobot second(c);
    EXPECT_FALSE(second.Start(&why));
    EXPECT_NE(why.find(std::to_string(c.tcpPort) + ": Address already in use"), std::string::npos) << why;
}

TEST_F(VirtualRobotTest, FilesArriveThroughTheTransferProtocol) {
    bbtest::TempDir dir("robotfiles");
    auto cfg = Config(sim::RobotKind::Cerida, 9);
    cfg.fastPrograms = true;
    sim::VirtualRobot robot(cfg);
    ASSERT_TRUE(robot.Start());
    ASSERT_NE(robot.ports().file, 0);
    hostactivity::SenderOptions to;
    to.robot = {LOOPBACK, robot.ports().file};
    to.ioTimeoutMs = 3000;

    // The version line is followed by 100000 bytes, more than one IP packet can carry, so the
    // transfer has to arrive in pieces and be put together.
    std::string fw = "version:4.8.3.1\n" + std::string(100000, 'x');
    bbtest::WriteBytes(dir / "fw.bin", {fw.begin(), fw.end()});
    hostactivity::FileTransferSender sender;
    std::string why;
    // The sender gets the local path, the name the robot should see, and the same two numbers that
    // ReceiveFile takes directly in other tests.
    EXPECT_EQ(sender.Send({(dir / "fw.bin").string(), "fw.bin", 3, 10}, to, nullptr, &why),
              hostactivity::TransferResult::Success)
        << why;
    EXPECT_EQ(robot.FirmwareVersion(), (std::array<uint8_t, 4>{4, 8, 3, 1}));

    // Firmware for another machine type is refused, and the robot keeps its version.
    std::string other = "version:4.12.0.0\n";
    // The second number is 12 and this robot is of type 8, so the transfer ends as Refused and not
    // as a failed connection.
    bbtest::WriteBytes(dir / "q0.bin", {other.begin(), other.end()});
    EXPECT_EQ(sender.Send({(dir / "q0.bin").string(), "q0.bin", 5, 14}, to, nullptr, &why),
              hostactivity::TransferResult::Refused);
    EXPECT_EQ(robot.FirmwareVersion(), (std::array<uint8_t, 4>{4, 8, 3, 1}));

    // A download file is stored and run.
    bbtest::WriteBytes(dir / "Program", simtest::Example1());
    EXPECT_EQ(sender.Send({(dir / "Program").string(), "Program", -1, 1}, to, nullptr, &why),
              hostactivity::TransferResult::Success)
        << why;
    // Success tells that the file arrived, not that the program has ended, so the test waits
    // before it reads the summary.
    EXPECT_TRUE(robot.WaitProgramEnd(5));
    EXPECT_NE(robot.LastProgramSummary().find("\"status\":\"finished\""), std::string::npos);
    // The accepted firmware and the program, in order of arrival; the refused image is not listed.
    ASSERT_EQ(robot.Files().size(), 2u);
    EXPECT_EQ(robot.Files()[1].kind, "program");
}

// The desktop host builds and reads its own discovery and keep-alive frames: they must work
// with the robot too.
TEST_F(VirtualRobotTest, TheDesktopHostsOwnFramesWork) {
    // One socket serves both rounds. Each robot is destroyed at the end of its round, before the
    // next starts to answer on the same reply port.
    AppSide app;
    for (auto kind : {sim::RobotKind::Cerida, sim::RobotKind::Cerebo}) {
        sim::VirtualRobot robot(Config(kind, app.replyPort()));
        ASSERT_TRUE(robot.Start());
        namespace r = hostactivity::robot;
        bool cerida = kind == sim::RobotKind::Cerida;
        // The request is built by the desktop host's own code, not by the protocol classes used in
        // the other tests, so the two ways of writing a frame are both tried against the robot.
        auto ask = cerida ? hostactivity::BuildRobotFrame(8, r::UDP_CONNECT, r::CERIDA_WIFI_REQUEST, 1, {127, 0, 0, 1})
                          : hostactivity::BuildRobotFrame(8, r::UDP_CONNECT, r::HOTSPOT_REQUEST, 1, {});
        app.udp.SendTo({LOOPBACK, robot.ports().discovery}, ask);
        auto reply = app.NextUdp();
        ASSERT_TRUE(reply);
        // AppSide has already taken the reply apart, so it is built into bytes again for the
        // host's parser to read.
        auto parsed = hostactivity::ParseRobotFrame(sim::RobotFrame::Build(reply->machineType, reply->first,
                                                                           reply->second, reply->sequence, reply->body));
        ASSERT_TRUE(parsed);
        auto d = r::ParseDiscoveryReply(*parsed);
        ASSERT_TRUE(d);
        EXPECT_TRUE(d->connectable);
        EXPECT_EQ(d->address, LOOPBACK);

        // A fresh connection for each kind of robot, so nothing left over from the first round can
        // be taken for the second robot's reply.
        AppSide conn;
        ASSERT_TRUE(conn.Connect(robot.ports().tcp));
        auto hb = cerida ? hostactivity::BuildRobotFrame(8, r::UDP_CONNECT, r::CERIDA_HEARTBEAT_REQUEST, 1,
                                                         r::CeridaHeartbeatBody(0, "1.0.0.0", 1, 1))
                         : hostactivity::BuildRobotFrame(8, r::UDP_CONNECT, r::HEARTBEAT_REQUEST, 1,
                                                         r::CereboHeartbeatBody(0, "1.0.0.0"));
        SendAll(conn.tcp, hb);
        auto back = conn.NextTcp();
        ASSERT_TRUE(back);
        auto frame = hostactivity::ParseRobotFrame(
            sim::RobotFrame::Build(back->machineType, back->first, back->second, back->sequence, back->body));
        ASSERT_TRUE(frame);
        auto info = r::ParseHeartbeatReply(*frame);
        ASSERT_TRUE(info);
        // The host has to tell the kind of robot from the reply itself.
        EXPECT_EQ(info->cerida, cerida);
        EXPECT_EQ(info->stm32, (std::array<uint8_t, 4>{4, 8, 0, 0}));
    }
}

// Names come from the peer: whatever it sends, the file lands directly inside <state>/files and
// nothing is written or replaced anywhere else.
TEST_F(VirtualRobotTest, ReceivedNamesNeverLeaveTheStateDirectory) {
    // The state directory sits one level down inside this folder, so a name that climbs two levels
    // up from "files" would still land where the test can see it.
    bbtest::TempDir outer("robotjail");
    const auto state = outer / "state";
    const auto files = state / "files";
    // "sub" exists beforehand, so names such as sub/x.bin would resolve if they were used as
    // paths. Without it they could fail just because the folder is absent.
    std::filesystem::create_directories(files / "sub");
    bbtest::WriteBytes(outer / "victim.bin", {'k', 'e', 'e', 'p'});
    auto cfg = Config(sim::RobotKind::Cerida, 9);
    cfg.stateDir = state.string();
    sim::VirtualRobot robot(cfg);
    ASSERT_TRUE(robot.Start());
    hostactivity::SenderOptions to;
    to.robot = {LOOPBACK, robot.ports().file};
    to.ioTimeoutMs = 3000;
    bbtest::WriteBytes(outer / "payload", {'p', 'w', 'n'});

    // Climbs with both kinds of slash, an absolute path, bare dots and a control character. The
    // last string is given its length of 5, which counts the control character as one.
    const std::vector<std::string> names = {
        "../victim.bin", "../../victim.bin", "sub/../../victim.bin", (outer / "victim.bin").string(), "..", ".",
        "../state.json", "..\\..\\victim.bin", "sub/x.bin", "files/../../victim.bin", std::string("a\x01/..", 5)};
    for (const auto& name : names) {
        hostactivity::FileTransferSender sender;
        std::string why;
        // Every transfer must succeed: an odd name is turned into a plain one, not refused.
        EXPECT_EQ(sender.Send({(outer / "payload").string(), name, -1, 1}, to, nullptr, &why),
                  hostactivity::TransferResult::Success)
            << name << ": " << why;
    }
    EXPECT_EQ(robot.Files().size(), names.size());

    // Outside files/: only what was there before, unchanged.
    std::vector<std::string> outside;
    for (auto& e : std::filesystem::recursive_directory_iterator(outer.path())) {
        auto rel = std::filesystem::relative(e.path(), outer.path()).string();
        // rfind with position 0 matches only at the start, so this skips "files" and all that is
        // in it.
        if (rel.rfind("state/files", 0) != 0) outside.push_back(rel);
    }
    // Directory iteration has no fixed order, so the list is sorted before it is compared.
    std::sort(outside.begin(), outside.end());
    // The test wrote payload and victim.bin; state.json is the robot's own record.
    EXPECT_EQ(outside, (std::vector<std::string>{"payload", "state", "state/state.json", "victim.bin"}));
    std::ifstream victim(outer / "victim.bin");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(victim), {}), "keep");
    // Inside files/: one plain file per name, none in a sub-folder.
    size_t stored = 0;
    for (auto& e : std::filesystem::directory_iterator(files)) {
        if (e.path().filename() == "sub") continue;
        EXPECT_TRUE(e.is_regular_file()) << e.path();
        ++stored;
    }
    // Only one is asked for, not one per name, since different names may come down to the same
    // file name.
    EXPECT_GE(stored, 1u);
    EXPECT_TRUE(std::filesystem::is_empty(files / "sub"));
}

TEST_F(VirtualRobotTest, AHostMovesTheLiveRobotsClockAndTakesItsDownloadFiles) {
    sim::VirtualRobot robot(Config(sim::RobotKind::Cerida, 1));
    std::vector<sim::DownloadFile> handed;
    int stops = 0;
    // With these handlers set, the robot hands programs and stops to its host. Both write to
    // locals declared after the robot, which are destroyed before it, so the test calls Stop() at
    // its end.
    robot.programHandler = [&](sim::DownloadFile f) { handed.push_back(std::move(f)); };
    robot.stopHandler = [&] { ++stops; };
    std::string why;
    ASSERT_TRUE(robot.Start(&why)) << why;
    std::string err;
    robot.SetLiveWorld(*sim::SimWorld::Parse(R"({"robot":{"x":5,"y":0},"obstacles":[{"x":40,"y":-20,"width":5,"height":40}]})", &err));
    // Puts the robot at the start of the new world, x = 5.
    robot.ResetLive();
    EXPECT_EQ(robot.LiveRobot().x, 5);

    // Moving at 20 cm/s: still until the host moves the clock, then 20 cm a second, up to the wall.
    sim::SimRobot r = robot.LiveRobot();
    r.Move(0, 20);
    robot.SetLiveRobot(r);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(robot.LiveRobot().x, 5) << "no clock of its own";
    // 25 steps of 0.02 s make 0.5 s, and at 20 cm/s that is 10 cm: from 5 to 15.
    for (int i = 0; i < 25; ++i) robot.AdvanceLive(0.02);
    EXPECT_NEAR(robot.LiveRobot().x, 15, 1e-6);
    // Two more seconds would lead to 55, but the wall begins at 40. The robot's centre stops near
    // 30, one radius before it.
    for (int i = 0; i < 100; ++i) robot.AdvanceLive(0.02);
    EXPECT_TRUE(robot.LiveRobot().blocked);
    EXPECT_NEAR(robot.LiveRobot().x, 30, 0.25) << "stopped with its rim at the wall";
    // Placing the robot also ends its motion, so it does not drive on from the new spot.
    robot.PlaceLive(-20, 10, 90);
    EXPECT_EQ(robot.LiveRobot().motion, sim::SimRobot::Motion::None);
    EXPECT_EQ(robot.LiveRobot().y, 10);

    // A download file that arrives goes to the host, checked; a bad one is refused, none runs here.
    EXPECT_EQ(robot.ReceiveFile("prog", simtest::Example1(), -1, -1), sim::FileAcceptance::Accepted);
    ASSERT_EQ(handed.size(), 1u);
    // The header, the name, six commands and the end.
    EXPECT_EQ(handed[0].records().size(), 9u);
    auto bad = simtest::Example1();
    // Byte 50 is the first letter of the name in the second record, so its checksum no longer fits
    // and the host is not handed the file.
    bad[50] ^= 1;
    EXPECT_FALSE(robot.RunProgram(bad, &why));
    EXPECT_EQ(handed.size(), 1u);
    EXPECT_FALSE(robot.ProgramRunning());
    // The stop is passed to the host although no program runs in the robot itself.
    robot.StopProgram();
    EXPECT_EQ(stops, 1);
    robot.Stop();
}
