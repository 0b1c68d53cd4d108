/*
 * Turns text into an IPv4 address and opens a TCP connection in short waits that a stop flag can
 * cut off. Addresses are held in host byte order and swapped only at the socket structures.
 * Failures come back as an empty optional, with the reason written out when the caller passes an
 * error string.
 */
#include "connection/SocketUtil.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace connection {

std::string ErrnoText() { return std::strerror(errno); }

std::optional<uint32_t> ResolveIPv4(const std::string& text, std::string* error) {
    // Dotted text is parsed directly, so getaddrinfo, which may block on a name lookup, runs only
    // for other text.
    if (auto a = hostactivity::ParseIPv4(text)) return a;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* res = nullptr;
    int rc = ::getaddrinfo(text.c_str(), nullptr, &hints, &res);
    if (rc != 0 || !res) {
        if (error) *error = "cannot resolve \"" + text + "\": " + ::gai_strerror(rc);
        return std::nullopt;
    }
    std::optional<uint32_t> out;
    for (addrinfo* p = res; p; p = p->ai_next)
        if (p->ai_family == AF_INET) {
            out = ntohl(reinterpret_cast<sockaddr_in*>(p->ai_addr)->sin_addr.s_addr);
            break;
        }
    ::freeaddrinfo(res);
    if (!out && error) *error = "no IPv4 address for \"" + text + "\"";
    return out;
}

std::optional<hostactivity::Socket> ConnectTcpInterruptible(const hostactivity::Endpoint& to, int timeoutMs,
                                                            const std::atomic<bool>& stop, std::string* error) {
    hostactivity::Socket s(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!s.IsOpen()) {
        if (error) *error = ErrnoText();
        return std::nullopt;
    }
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(to.address);
    sa.sin_port = htons(to.port);
    if (::connect(s.fd(), reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 && errno != EINPROGRESS) {
        if (error) *error = ErrnoText();
        return std::nullopt;
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // Each pass waits at most 50 ms, so a stop is noticed within about that time. The deadline is
    // tested after a poll that brought nothing, so one poll runs even when timeoutMs is 0.
    for (;;) {
        if (stop.load()) {
            if (error) *error = "stopped";
            return std::nullopt;
        }
        pollfd p{s.fd(), POLLOUT, 0};
        int r = ::poll(&p, 1, 50);
        if (r < 0 && errno != EINTR) {
            if (error) *error = ErrnoText();
            return std::nullopt;
        }
        if (r > 0) break;
        if (std::chrono::steady_clock::now() >= deadline) {
            if (error) *error = "connection timed out";
            return std::nullopt;
        }
    }
    // Poll reports a refused connection as ready too, so SO_ERROR decides between success and
    // failure.
    int err = 0;
    socklen_t len = sizeof err;
    ::getsockopt(s.fd(), SOL_SOCKET, SO_ERROR, &err, &len);
    if (err != 0) {
        if (error) *error = std::strerror(err);
        return std::nullopt;
    }
    // The connected socket goes back to blocking mode with its other flags kept.
    int flags = ::fcntl(s.fd(), F_GETFL, 0);
    ::fcntl(s.fd(), F_SETFL, flags & ~O_NONBLOCK);
    return s;
}

}  // namespace connection
