/*
 * Wraps IPv4 UDP and TCP descriptors in move-only Socket objects. Addresses and ports stay in host
 * byte order outside this layer and are swapped only where a sockaddr_in is filled or read.
 * BindUdp, ListenTcp and ConnectTcp hold the new descriptor in a local Socket, so an early return
 * closes it and success moves it out. Failures come back through the return value, and the calls
 * that take an error pointer also write a text there unless it is null.
 */
#include "platform/host/Net.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>

namespace hostactivity {

namespace {

sockaddr_in ToSockaddr(uint32_t address, uint16_t port) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(address);
    sa.sin_port = htons(port);
    return sa;
}

// Reads errno at the time of the call, so it must run before another system call can overwrite it,
// such as the close in a Socket destructor.
std::string Errno(const std::string& what) { return what + ": " + std::strerror(errno); }

void Fail(std::string* error, const std::string& text) {
    if (error) *error = text;
}

}  // namespace

std::string IPv4Text(uint32_t a) {
    // The top byte is the first part: 0x7F000001 gives 127, 0, 0 and 1.
    return std::to_string(a >> 24) + "." + std::to_string((a >> 16) & 0xFF) + "." + std::to_string((a >> 8) & 0xFF) +
           "." + std::to_string(a & 0xFF);
}

std::string Endpoint::AddressText() const { return IPv4Text(address); }
std::string Endpoint::ToString() const { return AddressText() + ":" + std::to_string(port); }

std::optional<uint32_t> ParseIPv4(const std::string& text) {
    in_addr a{};
    if (inet_pton(AF_INET, text.c_str(), &a) != 1) return std::nullopt;
    return ntohl(a.s_addr);
}

std::string LocalIPv4() {
    char name[256] = {};
    // One byte is held back and the array starts zeroed, so the name is terminated even if
    // gethostname cuts a long one without ending it.
    if (::gethostname(name, sizeof name - 1) != 0) return "127.0.0.1";
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* res = nullptr;
    if (::getaddrinfo(name, nullptr, &hints, &res) != 0 || !res) return "127.0.0.1";
    std::string last;
    // Each IPv4 entry overwrites the one before, so the last in the list wins.
    for (addrinfo* p = res; p; p = p->ai_next)
        if (p->ai_family == AF_INET)
            last = IPv4Text(ntohl(reinterpret_cast<sockaddr_in*>(p->ai_addr)->sin_addr.s_addr));
    ::freeaddrinfo(res);
    return last.empty() ? "127.0.0.1" : last;
}

Socket& Socket::operator=(Socket&& o) noexcept {
    // Without the self check, Close() would end the very descriptor about to be taken over. The
    // source is set to -1 so that its destructor closes nothing.
    if (this != &o) {
        Close();
        _fd = o._fd;
        o._fd = -1;
    }
    return *this;
}

void Socket::Close() {
    if (_fd >= 0) {
        ::close(_fd);
        // The system may give the same number to a new descriptor, so it is forgotten here; a
        // second Close() then does nothing.
        _fd = -1;
    }
}

void Socket::Shutdown() {
    if (_fd >= 0) ::shutdown(_fd, SHUT_RDWR);
}

std::optional<Socket> Socket::BindUdp(uint32_t address, uint16_t port, bool broadcast, std::string* error) {
    Socket s(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    if (!s.IsOpen()) {
        Fail(error, Errno("socket"));
        return std::nullopt;
    }
    int one = 1;
    ::setsockopt(s.fd(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    // Linux refuses a send to a broadcast address with EACCES unless this option is set.
    if (broadcast) ::setsockopt(s.fd(), SOL_SOCKET, SO_BROADCAST, &one, sizeof one);
    // Address 0 binds all interfaces, and port 0 lets the system pick a free port, which
    // LocalPort() then tells.
    auto sa = ToSockaddr(address, port);
    if (::bind(s.fd(), reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
        Fail(error, Errno("UDP " + IPv4Text(address) + ":" + std::to_string(port)));
        return std::nullopt;
    }
    return s;
}

std::optional<Socket> Socket::ListenTcp(uint32_t address, uint16_t port, std::string* error) {
    Socket s(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!s.IsOpen()) {
        Fail(error, Errno("socket"));
        return std::nullopt;
    }
    // Lets a restarted listener bind its port while connections of the earlier one are still in
    // TIME_WAIT; it has to be set before bind.
    int one = 1;
    ::setsockopt(s.fd(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    auto sa = ToSockaddr(address, port);
    if (::bind(s.fd(), reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
        Fail(error, Errno("TCP " + IPv4Text(address) + ":" + std::to_string(port)));
        return std::nullopt;
    }
    if (::listen(s.fd(), 8) != 0) {
        Fail(error, Errno("listen"));
        return std::nullopt;
    }
    return s;
}

std::optional<Socket> Socket::ConnectTcp(const Endpoint& to, int timeoutMs, std::string* error) {
    Socket s(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!s.IsOpen()) {
        Fail(error, Errno("socket"));
        return std::nullopt;
    }
    // In non-blocking mode connect returns at once and poll can bound the wait. The saved flags
    // are put back after success, so the caller gets a blocking socket.
    int flags = ::fcntl(s.fd(), F_GETFL, 0);
    ::fcntl(s.fd(), F_SETFL, flags | O_NONBLOCK);
    auto sa = ToSockaddr(to.address, to.port);
    if (::connect(s.fd(), reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
        // EINPROGRESS only means the handshake is under way; other errors are final.
        if (errno != EINPROGRESS) {
            Fail(error, Errno("connect " + to.ToString()));
            return std::nullopt;
        }
        pollfd p{s.fd(), POLLOUT, 0};
        int r;
        do r = ::poll(&p, 1, timeoutMs);
        while (r < 0 && errno == EINTR);
        if (r == 0) {
            Fail(error, "connect " + to.ToString() + ": timed out");
            return std::nullopt;
        }
        // Writability says the attempt has ended, not that it worked. SO_ERROR holds the outcome,
        // 0 for success.
        int err = 0;
        socklen_t len = sizeof err;
        ::getsockopt(s.fd(), SOL_SOCKET, SO_ERROR, &err, &len);
        if (r < 0 || err != 0) {
            // The failure arrives in err, not in errno, so it is copied there for Errno() to put
            // into words. When poll itself failed, err is 0 and errno is kept.
            errno = err ? err : errno;
            Fail(error, Errno("connect " + to.ToString()));
            return std::nullopt;
        }
    }
    ::fcntl(s.fd(), F_SETFL, flags);
    // Turns off Nagle's algorithm, so a small frame is not held back until earlier data is
    // acknowledged.
    int one = 1;
    ::setsockopt(s.fd(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return s;
}

uint16_t Socket::LocalPort() const {
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    // Port 0 doubles as the failure result, as a bound socket has a non-zero port.
    if (::getsockname(_fd, reinterpret_cast<sockaddr*>(&sa), &len) != 0) return 0;
    return ntohs(sa.sin_port);
}

int Socket::WaitReadable(int timeoutMs) const {
    if (_fd < 0) return -1;
    pollfd p{_fd, POLLIN, 0};
    int r = ::poll(&p, 1, timeoutMs);
    // A signal counts as a time-out, so 0 can come back before timeoutMs has passed.
    if (r < 0) return errno == EINTR ? 0 : -1;
    if (r == 0) return 0;
    if (p.revents & POLLNVAL) return -1;
    return 1;  // POLLERR/POLLHUP: the next read reports it
}

bool Socket::SendTo(const Endpoint& to, const std::vector<uint8_t>& data, std::string* error) const {
    auto sa = ToSockaddr(to.address, to.port);
    if (::sendto(_fd, data.data(), data.size(), MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&sa), sizeof sa) !=
        ssize_t(data.size())) {
        Fail(error, Errno("send to " + to.ToString()));
        return false;
    }
    return true;
}

namespace {
// Received bytes are read into a buffer of the call's own (left uninitialised) and copied out at
// their own size, so that what waits in a queue holds no spare capacity. No buffer outlives the
// call: a connection thread still running when its owner goes keeps nothing behind.
std::unique_ptr<uint8_t[]> Scratch(size_t max) { return std::unique_ptr<uint8_t[]>(new uint8_t[max > 0 ? max : 1]); }
}  // namespace

// An empty datagram gives an empty vector, not none. A datagram longer than max is cut and its
// rest lost; the default exceeds the largest IPv4 UDP payload, 65507 bytes.
std::optional<std::vector<uint8_t>> Socket::ReceiveFrom(Endpoint* from, size_t max) const {
    auto buf = Scratch(max);
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    ssize_t n = ::recvfrom(_fd, buf.get(), max, 0, reinterpret_cast<sockaddr*>(&sa), &len);
    if (n < 0) return std::nullopt;
    if (from) {
        from->address = ntohl(sa.sin_addr.s_addr);
        from->port = ntohs(sa.sin_port);
    }
    return std::vector<uint8_t>(buf.get(), buf.get() + n);
}

bool Socket::SendAll(const uint8_t* data, size_t size, int timeoutMs, std::string* error) const {
    // One deadline covers the whole transfer: of 1000 ms, a first wait of 300 leaves 700 for the
    // rest. The steady clock is unaffected by changes to the system time.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    size_t sent = 0;
    while (sent < size) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // Must be tested before poll, which takes a negative time-out as no limit.
        if (left.count() <= 0) {
            Fail(error, "send timed out");
            return false;
        }
        pollfd p{_fd, POLLOUT, 0};
        int r = ::poll(&p, 1, int(left.count()));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) {
            Fail(error, r == 0 ? "send timed out" : Errno("send"));
            return false;
        }
        // POLLOUT promises some room, not room for everything. MSG_DONTWAIT makes send take what
        // fits instead of blocking past the deadline, and MSG_NOSIGNAL turns a closed peer into an
        // EPIPE error instead of a SIGPIPE that would end the process.
        ssize_t n = ::send(_fd, data + sent, size - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0) {
            // The room may be gone again by now; the loop returns to poll, still under the same
            // deadline.
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) continue;
            Fail(error, Errno("send"));
            return false;
        }
        sent += size_t(n);
    }
    return true;
}

std::optional<std::vector<uint8_t>> Socket::Receive(size_t max) const {
    auto buf = Scratch(max);
    ssize_t n;
    // A result of 0 means the peer closed and becomes an empty vector, which callers must tell
    // apart from none.
    do n = ::recv(_fd, buf.get(), max, 0);
    while (n < 0 && errno == EINTR);
    if (n < 0) return std::nullopt;
    return std::vector<uint8_t>(buf.get(), buf.get() + n);
}

std::optional<Socket> Socket::Accept(Endpoint* from) const {
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    // Linux does not pass descriptor flags on from the listener, so close-on-exec is asked for
    // again.
    int fd = ::accept4(_fd, reinterpret_cast<sockaddr*>(&sa), &len, SOCK_CLOEXEC);
    if (fd < 0) return std::nullopt;
    if (from) {
        from->address = ntohl(sa.sin_addr.s_addr);
        from->port = ntohs(sa.sin_port);
    }
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return Socket(fd);
}

}  // namespace hostactivity
