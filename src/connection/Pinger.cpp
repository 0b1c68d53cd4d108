/*
 * Answers whether an address replies to a ping without blocking the frame loop. Start launches a
 * thread that runs the replaceable ping function and leaves its outcome in a shared block; Update
 * watches that block and the clock and calls Report, which hands over one answer and removes the
 * component.
 */
#include "connection/Pinger.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>

#include "connection/SocketUtil.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/time/Clock.h"
#include "shell/DebugUtil.h"

namespace connection {
namespace {

std::mutex g_pingMutex;
Pinger::PingFunction g_ping;

}  // namespace

void Pinger::SetPingFunction(PingFunction f) {
    std::lock_guard lock(g_pingMutex);
    g_ping = std::move(f);
}

int Pinger::IcmpPing(const std::string& ip, int timeoutMs, const std::atomic<bool>& stop) {
    std::string error;
    auto address = ResolveIPv4(ip, &error);
    if (!address) {
        shell::DebugUtil::MyLogError("ping {0}: {1}", ip, error);
        return -1;
    }
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (fd < 0) {
        shell::DebugUtil::MyLogError(
            "ping {0}: ICMP datagram sockets are not allowed here ({1}; see net.ipv4.ping_group_range): reported "
            "unreachable",
            ip, std::string(std::strerror(errno)));
        return -1;
    }
    // The address is kept in host byte order and turned to network order here. Checksum and echo
    // id stay zero because the kernel fills them in for a ping socket.
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(*address);
    icmphdr req{};
    req.type = ICMP_ECHO;
    req.un.echo.sequence = htons(1);
    auto begin = std::chrono::steady_clock::now();
    if (::sendto(fd, &req, sizeof req, 0, reinterpret_cast<sockaddr*>(&to), sizeof to) < 0) {
        shell::DebugUtil::MyLogError("ping {0}: {1}", ip, std::string(std::strerror(errno)));
        ::close(fd);
        return -1;
    }
    int rtt = -1;
    auto deadline = begin + std::chrono::milliseconds(timeoutMs);
    while (!stop.load() && std::chrono::steady_clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        // Short waits of 20 ms let the loop notice stop or the deadline without a reply.
        if (::poll(&p, 1, 20) <= 0) continue;
        unsigned char buf[256];
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        // A Linux ping socket delivers the ICMP header first, with no IP header to skip.
        if (n >= static_cast<ssize_t>(sizeof(icmphdr)) && reinterpret_cast<icmphdr*>(buf)->type == ICMP_ECHOREPLY) {
            rtt = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                       std::chrono::steady_clock::now() - begin)
                                       .count());
            break;
        }
    }
    ::close(fd);
    return rtt;
}

Pinger::~Pinger() { StopThread(); }

void Pinger::Start() {
    if (IP.empty()) {
        Report(false);
        return;
    }
    startTime = static_cast<float>(engine::Time::realtimeSinceStartup());
    PingFunction f;
    {
        std::lock_guard lock(g_pingMutex);
        f = g_ping;
    }
    if (!f) f = &Pinger::IcmpPing;
    _state = std::make_shared<Shared>();
    // With the default of 1 second the ping may take 1100 ms, so the timeout in Update decides
    // first and the thread still ends by itself.
    int limitMs = static_cast<int>(timeout * 1000) + 100;
    _thread = std::thread([state = _state, f, ip = IP, limitMs] {
        // The result is stored before done is set; Update reads them in the opposite order and so
        // never takes the initial -1 for an answer.
        state->result = f(ip, limitMs, state->stop);
        state->done = true;
    });
}

void Pinger::Update() {
    if (_reported || !_state) return;
    if (_state->done.load()) {
        int ms = _state->result.load();
        shell::DebugUtil::MyLog("{0} ping time:{1}", IP, ms);
        Report(ms >= 0);
    } else if (engine::Time::realtimeSinceStartup() - startTime > timeout) {
        Report(false);
    }
}

void Pinger::Report(bool reachable) {
    if (_reported) return;
    _reported = true;
    // The handler is moved out first because OnDestroy empties the member, then called last from
    // the local copy.
    auto handler = std::move(networkAccessStateHandler);
    networkAccessStateHandler = nullptr;
    engine::GameObject::Destroy(this);
    if (handler) handler(reachable);
}

void Pinger::OnDestroy() {
    networkAccessStateHandler = nullptr;
    StopThread();
}

void Pinger::StopThread() {
    // Stop is raised before the join so the ping can give up early. A second call, from the
    // destructor after OnDestroy, finds nothing left to join.
    if (_state) _state->stop = true;
    if (_thread.joinable()) _thread.join();
}

}  // namespace connection
