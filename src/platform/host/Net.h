#pragma once
// Small POSIX socket layer of the desktop host activity: IPv4 only, one descriptor per object.
// Blocking calls take a time-out in milliseconds where they may wait for a peer.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace hostactivity {

struct Endpoint {
    uint32_t address = 0;  // host byte order
    uint16_t port = 0;
    std::string AddressText() const;  // "127.0.0.1"
    std::string ToString() const;     // "127.0.0.1:9999"
};

// Dotted IPv4 text ("127.0.0.1"); none for anything else.
std::optional<uint32_t> ParseIPv4(const std::string& text);
std::string IPv4Text(uint32_t address);
// The machine's own IPv4 address: the last one registered for its host name, else 127.0.0.1.
std::string LocalIPv4();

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
    // Wakes a thread blocked on the socket; the descriptor stays until Close.
    void Shutdown();

    static std::optional<Socket> BindUdp(uint32_t address, uint16_t port, bool broadcast, std::string* error);
    static std::optional<Socket> ListenTcp(uint32_t address, uint16_t port, std::string* error);
    // Connects within timeoutMs.
    static std::optional<Socket> ConnectTcp(const Endpoint& to, int timeoutMs, std::string* error);

    uint16_t LocalPort() const;
    // 1 readable, 0 time-out, -1 error or closed descriptor.
    int WaitReadable(int timeoutMs) const;

    bool SendTo(const Endpoint& to, const std::vector<uint8_t>& data, std::string* error = nullptr) const;
    // One datagram (none on error).
    std::optional<std::vector<uint8_t>> ReceiveFrom(Endpoint* from, size_t max = 65535) const;
    // Sends every byte within timeoutMs; false on error or time-out.
    bool SendAll(const uint8_t* data, size_t size, int timeoutMs, std::string* error = nullptr) const;
    // Up to `max` bytes: empty when the peer closed, none on error.
    std::optional<std::vector<uint8_t>> Receive(size_t max = 65535) const;
    std::optional<Socket> Accept(Endpoint* from) const;

private:
    int _fd = -1;
};

}  // namespace hostactivity
