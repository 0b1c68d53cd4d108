#pragma once
// The few robot frames the host activity builds and reads itself (discovery and heartbeats):
// AA 55, length (big-endian: body + 8), machine type, first and second code, 00 00 00, sequence
// number, body, additive checksum of everything before it. The app's full message set sits in
// the protocol layer above this one; these helpers only carry what the host's own keep-alive
// and scan need.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/RobotFrameReader.h"

namespace hostactivity {

struct RobotFrame {
    uint8_t machineType = 0;
    uint8_t first = 0;
    uint8_t second = 0;
    std::vector<uint8_t> body;
};

std::vector<uint8_t> BuildRobotFrame(uint8_t machineType, uint8_t first, uint8_t second, uint8_t sequence,
                                     const std::vector<uint8_t>& body);
// A whole frame (marker and length checked; the checksum is not, as the app does not check it).
std::optional<RobotFrame> ParseRobotFrame(const std::vector<uint8_t>& bytes);

// Splits a TCP byte stream into whole frames (RobotFrameReader: resynchronises on the marker,
// bounds the length, checks the checksum).
class RobotFrameSplitter {
public:
    std::vector<std::vector<uint8_t>> Push(const uint8_t* data, size_t size);
    uint64_t dropped() const { return _reader.dropped(); }

private:
    RobotFrameReader _reader;
};

// "1.2.3.4" -> 01 02 03 04; a part that is not a number 0..255 gives 0; missing parts give 0.
std::array<uint8_t, 4> DottedBytes(const std::string& text);
std::string DottedText(const uint8_t* four);

// Codes and bodies of the host's own traffic.
namespace robot {
inline constexpr uint8_t UDP_CONNECT = 0;            // first code of requests
inline constexpr uint8_t HOTSPOT_REQUEST = 0;
inline constexpr uint8_t HEARTBEAT_REQUEST = 4;
inline constexpr uint8_t CERIDA_WIFI_REQUEST = 5;
inline constexpr uint8_t CERIDA_HEARTBEAT_REQUEST = 7;
inline constexpr uint8_t RECEIVE_UDP_CONNECT = 160;  // first code of replies
inline constexpr uint8_t HOTSPOT_RESPONSE = 0;
inline constexpr uint8_t HEARTBEAT_RESPONSE = 4;
inline constexpr uint8_t CERIDA_WIFI_RESPONSE = 5;
inline constexpr uint8_t CERIDA_HEARTBEAT_RESPONSE = 6;

// ConnectRequest/HeartbeatRequest body: app type, app version, "0.0.0.0", platform 2.
std::vector<uint8_t> CereboHeartbeatBody(uint8_t appType, const std::string& appVersion);
// CeridaHeartbeatRequest body: the above, the robot address's last byte, a running index, 01.
std::vector<uint8_t> CeridaHeartbeatBody(uint8_t appType, const std::string& appVersion, uint8_t ipEnd, uint8_t index);

struct DiscoveryReply {
    uint32_t address = 0;
    bool connectable = false;
};
// HotspotResponse (address, 01 = connectable) or CeridaWIFIResponse (00 at 4 = connectable,
// address at 20); none for any other frame or a short body.
std::optional<DiscoveryReply> ParseDiscoveryReply(const RobotFrame& f);

struct HeartbeatInfo {
    bool cerida = false;
    std::array<uint8_t, 4> stm32{};
    int languageType = 0;  // Cerida
    int robotVersion = -1; // Cerebo
};
std::optional<HeartbeatInfo> ParseHeartbeatReply(const RobotFrame& f);
}  // namespace robot

}  // namespace hostactivity
