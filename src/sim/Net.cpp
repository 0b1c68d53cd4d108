/*
 * Opens, connects and accepts IPv4 sockets and moves bytes over them. The factories and Accept
 * hand back an owning Socket or none, and a factory that fails puts the system's reason in the
 * error string if one was given. Addresses and ports stay in host byte order on the caller's side
 * and are swapped only around the system calls. WaitReadable lets a caller wait for a bounded time
 * before a receive or accept that would otherwise block.
 */
#include "sim/Net.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace sim {

namespace {

sockaddr_in ToSockaddr(uint32_t address, uint16_t port) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(address);
    sa.sin_port = htons(port);
    return sa;
}

// Reads errno, so it must run before any other call that can change it; the factories build the
// text before their Socket is closed on return.
std::string Errno(const std::string& what) { return what + ": " + std::strerror(errno); }

}  // namespace

std::string Endpoint::ToString() const {
    return std::to_string(address >> 24) + "." + std::to_string((address >> 16) & 0xFF) + "." +
           std::to_string((address >> 8) & 0xFF) + "." + std::to_string(address & 0xFF) + ":" + std::to_string(port);
}

std::optional<uint32_t> ParseIPv4(const std::string& text) {
    in_addr a{};
    if (inet_pton(AF_INET, text.c_str(), &a) != 1) return std::nullopt;
    return ntohl(a.s_addr);
}

bool IsBroadcastLike(uint32_t address) {
    return address == 0xFFFFFFFFu || (address >> 28) == 0xE || address == 0;
}

Socket& Socket::operator=(Socket&& o) noexcept {
    // Without this test a self-assignment would close the descriptor it is meant to keep.
    if (this != &o) {
        Close();
        _fd = o._fd;
        // The source must give up the number, or both destructors would close it.
        o._fd = -1;
    }
    return *this;
}

void Socket::Close() {
    if (_fd >= 0) {
        ::close(_fd);
        // Makes a second Close do nothing; the kernel may already have given the old number to
        // another socket.
        _fd = -1;
    }
}

void Socket::Shutdown() {
    if (_fd >= 0) ::shutdown(_fd, SHUT_RDWR);
}

std::optional<Socket> Socket::BindUdp(uint32_t address, uint16_t port, std::string* error) {
    // From here `s` owns the descriptor, so every early return closes it. SOCK_CLOEXEC keeps it
    // out of programs started with exec.
    Socket s(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    if (!s.IsOpen()) {
        if (error) *error = Errno("socket");
        return std::nullopt;
    }
    int one = 1;
    ::setsockopt(s.fd(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    auto sa = ToSockaddr(address, port);
    if (::bind(s.fd(), reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
        if (error) *error = Errno("UDP port " + std::to_string(port));
        return std::nullopt;
    }
    return s;
}

std::optional<Socket> Socket::ListenTcp(uint32_t address, uint16_t port, std::string* error) {
    Socket s(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!s.IsOpen()) {
        if (error) *error = Errno("socket");
        return std::nullopt;
    }
    // Lets the port be bound again while old connections on it are still in TIME_WAIT, as after a
    // quick restart.
    int one = 1;
    ::setsockopt(s.fd(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    auto sa = ToSockaddr(address, port);
    if (::bind(s.fd(), reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
        if (error) *error = Errno("TCP port " + std::to_string(port));
        return std::nullopt;
    }
    if (::listen(s.fd(), 8) != 0) {
        if (error) *error = Errno("listen");
        return std::nullopt;
    }
    return s;
}

std::optional<Socket> Socket::ConnectTcp(const Endpoint& to, std::string* error) {
    Socket s(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!s.IsOpen()) {
        if (error) *error = Errno("socket");
        return std::nullopt;
    }
    auto sa = ToSockaddr(to.address, to.port);
    if (::connect(s.fd(), reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
        if (error) *error = Errno("connect " + to.ToString());
        return std::nullopt;
    }
    // Turns off Nagle's delay so that small messages leave at once.
    int one = 1;
    ::setsockopt(s.fd(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return s;
}

uint16_t Socket::LocalPort() const {
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    // After a bind to port 0 this is how the caller learns which port the kernel chose; 0 means
    // the query failed.
    if (::getsockname(_fd, reinterpret_cast<sockaddr*>(&sa), &len) != 0) return 0;
    return ntohs(sa.sin_port);
}

int Socket::WaitReadable(int ms) const {
    if (_fd < 0) return -1;
    pollfd p{_fd, POLLIN, 0};
    int r = ::poll(&p, 1, ms);
    // A signal counts as a time-out, so 0 can come back before `ms` has passed.
    if (r < 0) return errno == EINTR ? 0 : -1;
    if (r == 0) return 0;
    // A hang-up alone is not an error here: it returns 1, and the next Receive reports the close
    // as an empty result.
    if (p.revents & (POLLERR | POLLNVAL)) return -1;
    return 1;
}

bool Socket::SendTo(const Endpoint& to, const std::vector<uint8_t>& data) const {
    if (IsBroadcastLike(to.address)) return false;  // the robot answers one peer, never everyone
    auto sa = ToSockaddr(to.address, to.port);
    return ::sendto(_fd, data.data(), data.size(), MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&sa), sizeof sa) ==
           ssize_t(data.size());
}

std::optional<std::vector<uint8_t>> Socket::ReceiveFrom(Endpoint* from, size_t max) const {
    // A datagram longer than `max` is cut to it and the rest is lost; the default holds the
    // largest IPv4 UDP payload.
    std::vector<uint8_t> buf(max);
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    ssize_t n = ::recvfrom(_fd, buf.data(), buf.size(), 0, reinterpret_cast<sockaddr*>(&sa), &len);
    if (n < 0) return std::nullopt;
    // An empty datagram is valid and gives an empty vector, not none.
    buf.resize(size_t(n));
    if (from) {
        from->address = ntohl(sa.sin_addr.s_addr);
        from->port = ntohs(sa.sin_port);
    }
    return buf;
}

bool Socket::SendAll(const std::vector<uint8_t>& data) const {
    size_t sent = 0;
    while (sent < data.size()) {
        // The kernel may take only part of the data, hence the loop. MSG_NOSIGNAL turns a closed
        // peer into an error return instead of a SIGPIPE that would end the process.
        ssize_t n = ::send(_fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        sent += size_t(n);
    }
    return true;
}

std::optional<std::vector<uint8_t>> Socket::Receive(size_t max) const {
    std::vector<uint8_t> buf(max);
    while (true) {
        ssize_t n = ::recv(_fd, buf.data(), buf.size(), 0);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        buf.resize(size_t(n));
        return buf;
    }
}

std::optional<Socket> Socket::Accept(Endpoint* from) const {
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    // accept4 sets close-on-exec in the same call, leaving no gap in which another thread's fork
    // and exec could inherit the descriptor.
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

}  // namespace sim
