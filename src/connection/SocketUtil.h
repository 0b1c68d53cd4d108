#pragma once
// Socket helpers of the connection controller (IPv4). Every wait is bounded and checks a stop
// flag, so that a teardown never waits long for a thread.
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/host/Net.h"

namespace connection {

// The first IPv4 address a text resolves to (dotted text or a host name); none with an error.
std::optional<uint32_t> ResolveIPv4(const std::string& text, std::string* error);
// Connects to `to`, giving up after timeoutMs or when `stop` turns true.
std::optional<hostactivity::Socket> ConnectTcpInterruptible(const hostactivity::Endpoint& to, int timeoutMs,
                                                            const std::atomic<bool>& stop, std::string* error);
// The text of errno.
std::string ErrnoText();

}  // namespace connection
