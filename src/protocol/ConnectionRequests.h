#pragma once
// Discovery and connection requests, sent by the connection controller on its own sockets.
//   HotspotRequest (0,0), WIFIRequest (0,1), ConnectRequest (0,2), HeartbeatRequest (0,4),
//   CeridaWIFIRequest (0,5), CeridaHeartbeatRequest (0,7).
// Parse2Bytes builds the body afresh on every call. DecodeBody reads a body back (the virtual
// robot's side); it returns false and leaves the fields alone when the body is too short.
#include <atomic>
#include <cstdint>
#include <string>

#include "protocol/MessageBase.h"

namespace protocol {

// Body: when ssid is not empty, its UTF-8 byte count (4 bytes, little-endian) and its bytes;
// then the same for pwd. Empty in hotspot mode.
class HotspotRequest : public MessageBase {
public:
    std::string ssid;
    std::string pwd;
    void Parse2Bytes() override;
    bool DecodeBody(const Bytes& body);
};

// Body: ssid, 2C, pwd, FF FE 01, transformVersion (4), platformType (1). Carries the Wi-Fi
// password: never log it.
class WIFIRequest : public MessageBase {
public:
    std::string ssid;
    std::string pwd;
    std::string transformVersion = "0.0.0.0";
    uint8_t platformType = 2;
    void Parse2Bytes() override;
    bool DecodeBody(const Bytes& body);
};

// Body, 10 bytes: appType, appVersion (4; "0.0.0.0" stored back when empty),
// transformVersion (4), platformType.
class ConnectRequest : public MessageBase {
public:
    uint8_t appType = 0;
    std::string appVersion;
    std::string transformVersion = "0.0.0.0";
    uint8_t platformType = 2;
    void Parse2Bytes() override;
    bool DecodeBody(const Bytes& body);
};

// Same body as ConnectRequest (an empty appVersion is sent as 00 00 00 00).
class HeartbeatRequest : public MessageBase {
public:
    uint8_t appType = 0;
    std::string appVersion;
    std::string transformVersion = "0.0.0.0";
    uint8_t platformType = 2;
    void Parse2Bytes() override;
    bool DecodeBody(const Bytes& body);
};

// Body, 13 bytes: appType, appVersion (4), transformVersion (4), platformType, ipEndPosition,
// heartbeat index, operation. heartbeatIndex is advanced (mod 256) for every body built in the
// process: 1, 2, ..., 255, 0, 1, ...
class CeridaHeartbeatRequest : public MessageBase {
public:
    uint8_t appType = 0;
    std::string appVersion;
    std::string transformVersion = "0.0.0.0";
    uint8_t platformType = 2;
    uint8_t ipEndPosition = 0;
    uint8_t operation = 1;
    static inline std::atomic<uint8_t> heartbeatIndex{0};

    // The index carried by the last body built or decoded by this object.
    uint8_t sentHeartbeatIndex = 0;

    void Parse2Bytes() override;
    bool DecodeBody(const Bytes& body);
};

// Body: ip (the phone's IPv4 address) as 4 bytes; none when ip is empty.
class CeridaWIFIRequest : public MessageBase {
public:
    std::string ip;
    const std::string& GetIp() const { return ip; }
    void SetIp(std::string value) { ip = std::move(value); }
    void Parse2Bytes() override;
    bool DecodeBody(const Bytes& body);
};

}  // namespace protocol
