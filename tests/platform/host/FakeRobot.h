/*
 * Runs three loopback sockets, each served by its own thread until the destructor sets the stop
 * flag. The accept thread starts one more thread per TCP connection, which splits the incoming
 * bytes into frames and answers heartbeats. Received heartbeats and datagrams are stored under one
 * mutex, and tests read them back as copies. Tests learn the ports from the accessors, then flip
 * the atomic switches to change the answers while the threads run.
 */
#pragma once
// A small robot double on 127.0.0.1 for the host activity's tests: answers the discovery
// request (Cerida Wi-Fi or hotspot request) from the sender's address, heartbeats on TCP with a
// Cerida or Cerebo heartbeat reply, and echoes datagrams on its data port with a marker byte.
#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/host/Net.h"
#include "platform/host/RobotFrames.h"

namespace bbtest {

class FakeRobot {
public:
    std::atomic<bool> refuse{false}, silent{false}, cerebo{false};
    // Plain fields read by the connection threads, so set them before a heartbeat is sent.
    std::array<uint8_t, 4> stm32{4, 8, 1, 9};
    uint8_t language = 1;

    // The sockets are bound before any thread starts, because the loops use them at once. Port 0
    // lets the system pick free ports, so several robots can run side by side.
    FakeRobot() {
        using namespace hostactivity;
        uint32_t lo = *ParseIPv4("127.0.0.1");
        _disc = std::move(*Socket::BindUdp(lo, 0, false, nullptr));
        _data = std::move(*Socket::BindUdp(lo, 0, false, nullptr));
        _listen = std::move(*Socket::ListenTcp(lo, 0, nullptr));
        _threads.emplace_back([this] { Discovery(); });
        _threads.emplace_back([this] { Data(); });
        _threads.emplace_back([this] { Accept(); });
    }
    // The order matters: raise the flag, shut the sockets, join the loops, and only then touch the
    // connection lists, which the accept thread may still be growing until it is joined.
    ~FakeRobot() {
        _stop = true;
        _disc.Shutdown();
        _data.Shutdown();
        _listen.Shutdown();
        for (auto& t : _threads) t.join();  // the accept thread adds no more connections now
        for (auto& c : _conns) c->Shutdown();
        for (auto& t : _connThreads) t.join();
    }
    uint16_t discoveryPort() const { return _disc.LocalPort(); }
    uint16_t dataPort() const { return _data.LocalPort(); }
    uint16_t tcpPort() const { return _listen.LocalPort(); }
    int discoveryRequests() const { return _discoveries; }
    // Counts heartbeats even while silent is set, so a test can tell an unanswered heartbeat from
    // one never sent.
    int heartbeats() const { return _heartbeats; }
    std::vector<std::vector<uint8_t>> datagrams() const {
        std::lock_guard lock(_mutex);
        return _datagrams;
    }
    std::vector<hostactivity::RobotFrame> heartbeatFrames() const {
        std::lock_guard lock(_mutex);
        return _hbFrames;
    }
    // Ends the current connections but leaves the listener open, so a client can connect again.
    void DropConnections() {
        std::lock_guard lock(_mutex);
        for (auto& c : _conns) c->Shutdown();
    }

private:
    hostactivity::Socket _disc, _data, _listen;
    std::vector<std::thread> _threads, _connThreads;
    // Shared with the serving threads, so a socket outlives whichever side lets go first.
    std::vector<std::shared_ptr<hostactivity::Socket>> _conns;
    mutable std::mutex _mutex;
    std::vector<std::vector<uint8_t>> _datagrams;
    std::vector<hostactivity::RobotFrame> _hbFrames;
    std::atomic<bool> _stop{false};
    std::atomic<int> _discoveries{0}, _heartbeats{0};

    void Discovery() {
        using namespace hostactivity;
        while (!_stop) {
            // The 100 ms limit bounds how long a loop can go without looking at the stop flag.
            if (_disc.WaitReadable(100) <= 0) continue;
            Endpoint from;
            auto got = _disc.ReceiveFrom(&from);
            if (!got) return;
            auto f = ParseRobotFrame(*got);
            if (!f || f->first != 0) continue;
            ++_discoveries;
            std::vector<uint8_t> body;
            uint8_t second;
            if (f->second == robot::CERIDA_WIFI_REQUEST) {
                second = robot::CERIDA_WIFI_RESPONSE;
                body.assign(47, 0);
                body[0] = 8;
                // The refusal flag has opposite senses in the two replies: 1 refuses here, while 0
                // refuses in the hotspot body below.
                body[4] = refuse ? 1 : 0;
                body[20] = 127, body[21] = 0, body[22] = 0, body[23] = 1;
            } else {
                second = robot::HOTSPOT_RESPONSE;
                body = {127, 0, 0, 1, uint8_t(refuse ? 0 : 1)};
            }
            _disc.SendTo(from, BuildRobotFrame(8, 160, second, 1, body));
        }
    }
    void Data() {
        using namespace hostactivity;
        while (!_stop) {
            if (_data.WaitReadable(100) <= 0) continue;
            Endpoint from;
            auto got = _data.ReceiveFrom(&from);
            if (!got) return;
            {
                std::lock_guard lock(_mutex);
                _datagrams.push_back(*got);
            }
            // The marker goes on a copy, so the stored datagram stays as received: {1, 2} is
            // stored as is and echoed as {1, 2, 0xEE}.
            auto echo = *got;
            echo.push_back(0xEE);
            _data.SendTo(from, echo);
        }
    }
    void Accept() {
        using namespace hostactivity;
        while (!_stop) {
            if (_listen.WaitReadable(100) <= 0) continue;
            auto s = _listen.Accept(nullptr);
            if (!s) continue;
            auto conn = std::make_shared<Socket>(std::move(*s));
            std::lock_guard lock(_mutex);
            _conns.push_back(conn);
            _connThreads.emplace_back([this, conn] { Serve(conn); });
        }
    }
    void Serve(std::shared_ptr<hostactivity::Socket> c) {
        using namespace hostactivity;
        // Lives as long as the connection, so splitter state is never mixed between clients.
        RobotFrameSplitter split;
        while (!_stop) {
            int r = c->WaitReadable(100);
            if (r < 0) return;
            if (r == 0) continue;
            auto got = c->Receive();
            // An empty read means the peer closed.
            if (!got || got->empty()) return;
            for (auto& bytes : split.Push(got->data(), got->size())) {
                auto f = ParseRobotFrame(bytes);
                if (!f || f->first != 0 || (f->second != 4 && f->second != 7)) continue;
                ++_heartbeats;
                {
                    std::lock_guard lock(_mutex);
                    _hbFrames.push_back(*f);
                }
                // Checked after recording, so only the reply is suppressed.
                if (silent) continue;
                std::vector<uint8_t> reply;
                // The reply follows the request's own code, and the version bytes sit at offset 0
                // here but at offset 3 in the other body.
                if (f->second == 7)
                    reply = BuildRobotFrame(8, 160, 6, 1, {stm32[0], stm32[1], stm32[2], stm32[3], language, 0, 0, 12, 0, 0, 11});
                else
                    reply = BuildRobotFrame(8, 160, 4, 1, {0, 0x01, 0x02, stm32[0], stm32[1], stm32[2], stm32[3], 0});
                c->SendAll(reply.data(), reply.size(), 1000);
            }
        }
    }
};

}  // namespace bbtest
