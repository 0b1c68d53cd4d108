#pragma once
// Small POSIX socket helpers for the virtual robot: IPv4 only, every socket owned by one object.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct sockaddr_in;

namespace sim {

// An IPv4 end point.
struct Endpoint {
    uint32_t address = 0;  // host byte order
    uint16_t port = 0;
    std::string ToString() const;
};

// Parses a dotted IPv4 address ("127.0.0.1"); none for anything else.
std::optional<uint32_t> ParseIPv4(const std::string& text);
// True for 255.255.255.255 and the other addresses a robot must never send to on its own
// (multicast and limited broadcast).
bool IsBroadcastLike(uint32_t address);

// Owns one file descriptor.
class Socket {
public:
    Socket() = default;
    explicit Socket(int fd) : _fd(fd) {}
    ~Socket() { Close(); }
    Socket(Socket&& o) noexcept : _fd(o._fd) { o._fd = -1; }
    Socket& operator=(Socket&& o) noexcept;
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    int fd() const { return _fd; }
    bool IsOpen() const { return _fd >= 0; }
    void Close();
    // Shuts the socket down so that a thread blocked on it wakes up; the descriptor stays.
    void Shutdown();

    // UDP socket bound to address:port (port 0 = any free one).
    static std::optional<Socket> BindUdp(uint32_t address, uint16_t port, std::string* error);
    // TCP listening socket.
    static std::optional<Socket> ListenTcp(uint32_t address, uint16_t port, std::string* error);
    // Blocking connect (tests and tools).
    static std::optional<Socket> ConnectTcp(const Endpoint& to, std::string* error);

    uint16_t LocalPort() const;
    // Waits up to `ms` for data (or a connection) to arrive: 1 readable, 0 time-out, -1 error.
    int WaitReadable(int ms) const;

    bool SendTo(const Endpoint& to, const std::vector<uint8_t>& data) const;
    // One datagram; none on error. `from` receives the sender.
    std::optional<std::vector<uint8_t>> ReceiveFrom(Endpoint* from, size_t max = 65535) const;
    // Sends every byte; false on error.
    bool SendAll(const std::vector<uint8_t>& data) const;
    // Up to `max` bytes; empty when the peer closed; none on error.
    std::optional<std::vector<uint8_t>> Receive(size_t max = 65535) const;
    std::optional<Socket> Accept(Endpoint* from) const;

private:
    int _fd = -1;
};

}  // namespace sim
