/*
 * Builds and reads the host's own discovery and heartbeat frames. BuildRobotFrame puts 11 bytes
 * before a body and a checksum after it, and ParseRobotFrame takes such a frame apart again. The
 * functions in the robot namespace supply heartbeat bodies for the first and interpret the codes
 * and body that come from the second. Stream bytes go through RobotFrameSplitter beforehand,
 * because the parser expects the marker at offset 0.
 */
#include "platform/host/RobotFrames.h"

#include <charconv>

namespace hostactivity {

std::vector<uint8_t> BuildRobotFrame(uint8_t machineType, uint8_t first, uint8_t second, uint8_t sequence,
                                     const std::vector<uint8_t>& body) {
    std::vector<uint8_t> f;
    f.reserve(12 + body.size());
    for (uint8_t b : {uint8_t(0xAA), uint8_t(0x55), uint8_t(0), uint8_t(0), machineType, first, second, uint8_t(0),
                      uint8_t(0), uint8_t(0), sequence})
        f.push_back(b);
    for (uint8_t b : body) f.push_back(b);
    // The checksum is not in f yet, hence 3 and not 4. A 10-byte body makes f 21 bytes, so the
    // length is 18 and the finished frame 22. The field has 16 bits, so a body may hold at most
    // 65527 bytes.
    size_t len = f.size() - 3;  // bytes after the length field, checksum included
    // The length must be in place before the sum is taken, as the checksum covers it.
    f[2] = uint8_t(len >> 8);
    f[3] = uint8_t(len);
    uint8_t sum = 0;
    for (uint8_t b : f) sum = uint8_t(sum + b);
    f.push_back(sum);
    return f;
}

std::optional<RobotFrame> ParseRobotFrame(const std::vector<uint8_t>& b) {
    if (b.size() < 12 || b[0] != 0xAA || b[1] != 0x55) return std::nullopt;
    size_t len = size_t(b[2]) << 8 | b[3];
    // A length below 8 would make len - 8 wrap round to a huge size below; the second test keeps
    // the body inside the buffer.
    if (len < 8 || b.size() < len + 4) return std::nullopt;
    RobotFrame f;
    f.machineType = b[4];
    f.first = b[5];
    f.second = b[6];
    // The 8 are the seven bytes at 4 to 10 and the checksum. The sequence number at 10 is not
    // kept.
    f.body.assign(b.begin() + 11, b.begin() + 11 + (len - 8));
    return f;
}

std::vector<std::vector<uint8_t>> RobotFrameSplitter::Push(const uint8_t* data, size_t size) {
    // An unfinished frame stays in the reader for the next Push, so each connection needs its own
    // splitter.
    _reader.Append(data, size);
    std::vector<std::vector<uint8_t>> out;
    while (auto f = _reader.Next()) out.push_back(std::move(*f));
    return out;
}

std::array<uint8_t, 4> DottedBytes(const std::string& text) {
    std::array<uint8_t, 4> out{};
    size_t start = 0;
    for (int i = 0; i < 4 && start <= text.size(); ++i) {
        size_t dot = text.find('.', start);
        std::string part = text.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        unsigned v = 0;
        auto [p, ec] = std::from_chars(part.data(), part.data() + part.size(), v);
        // The whole part must be digits: "1.x.300.4" gives 1, 0, 0, 4, and "3a" gives 0 because
        // parsing stops before its end. Parts after the fourth are ignored.
        out[size_t(i)] = (ec == std::errc() && p == part.data() + part.size() && v <= 255) ? uint8_t(v) : 0;
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    return out;
}

// The pointer must lead to at least four readable bytes.
std::string DottedText(const uint8_t* b) {
    return std::to_string(b[0]) + "." + std::to_string(b[1]) + "." + std::to_string(b[2]) + "." + std::to_string(b[3]);
}

namespace robot {

std::vector<uint8_t> CereboHeartbeatBody(uint8_t appType, const std::string& appVersion) {
    auto v = DottedBytes(appVersion.empty() ? "0.0.0.0" : appVersion);
    return {appType, v[0], v[1], v[2], v[3], 0, 0, 0, 0, 2};
}

// Extends the 10-byte body to 13, which BuildRobotFrame turns into a 25-byte frame.
std::vector<uint8_t> CeridaHeartbeatBody(uint8_t appType, const std::string& appVersion, uint8_t ipEnd, uint8_t index) {
    auto b = CereboHeartbeatBody(appType, appVersion);
    b.push_back(ipEnd);
    b.push_back(index);
    b.push_back(1);
    return b;
}

std::optional<DiscoveryReply> ParseDiscoveryReply(const RobotFrame& f) {
    if (f.first != RECEIVE_UDP_CONNECT) return std::nullopt;
    const auto& b = f.body;
    // Reads four bytes, highest first, without a bounds check, so the size must be tested before
    // each call. C0 A8 01 05 gives 192.168.1.5.
    auto addr = [&](size_t at) { return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3]; };
    // The flag at byte 4 has opposite senses: 1 means connectable here, 0 does in the branch
    // below.
    if ((f.second == HOTSPOT_RESPONSE || f.second == 255) && b.size() >= 5) return DiscoveryReply{addr(0), b[4] == 1};
    if (f.second == CERIDA_WIFI_RESPONSE && b.size() >= 47) return DiscoveryReply{addr(20), b[4] == 0};
    return std::nullopt;
}

std::optional<HeartbeatInfo> ParseHeartbeatReply(const RobotFrame& f) {
    if (f.first != RECEIVE_UDP_CONNECT) return std::nullopt;
    const auto& b = f.body;
    HeartbeatInfo h;
    // robotVersion keeps its -1 in this form, just as languageType keeps 0 in the other.
    if (f.second == CERIDA_HEARTBEAT_RESPONSE && b.size() >= 11) {
        h.cerida = true;
        std::copy(b.begin(), b.begin() + 4, h.stm32.begin());
        h.languageType = b[4];
        return h;
    }
    if (f.second == HEARTBEAT_RESPONSE && b.size() >= 8) {
        // High byte first: 01 02 gives 258.
        h.robotVersion = int(b[1]) << 8 | b[2];
        std::copy(b.begin() + 3, b.begin() + 7, h.stm32.begin());
        return h;
    }
    return std::nullopt;
}

}  // namespace robot
}  // namespace hostactivity
