#pragma once
// Discovery and connection replies from the robot.
//   HotspotResponse (160,0), HeartbeatResponse (160,4), CeridaWIFIResponse (160,5),
//   CeridaHeartbeatResponse (160,6), WIFIResponse (160,255).
// BytesParse decodes only a body at least as long as stated; otherwise every field keeps its
// default (false, 0, empty). EncodeBody builds the body a reply decodes from (the virtual
// robot's side; the app never sends replies).
#include <cstdint>
#include <string>

#include "protocol/MessageBase.h"

namespace protocol {

// Body at least 5 bytes: robot IPv4 address (most significant first), then 01 = connectable.
class HotspotResponse : public MessageBase {
public:
    Bytes ips;  // 4 bytes, empty until decoded
    bool connectable = false;
    void BytesParse() override;
    Bytes EncodeBody() const;
};

class WIFIResponse : public MessageBase {
public:
    Bytes ips;
    bool connectable = false;
    void BytesParse() override;
    Bytes EncodeBody() const;
};

// Cerebo heartbeat reply, at least 8 bytes: running, robotVersion (2, big-endian),
// STM32Version (4), protect.
class HeartbeatResponse : public MessageBase {
public:
    bool running = false;
    int robotVersion = 0;
    Bytes STM32Version;
    bool protect = false;
    void BytesParse() override;
    Bytes EncodeBody() const;
};

// Cerida discovery reply, at least 47 bytes: mainMachineType, expandMachineType, versionNum (2),
// tcpConnectable (true when the byte is 00), 3 unread, uniqueID (12, whole), ips (4), 4 unread,
// name (19, whole). Every decode writes the body length to the console.
class CeridaWIFIResponse : public MessageBase {
public:
    static constexpr size_t BODY_LENGTH = 47;
    uint8_t mainMachineType = 0;
    uint8_t expandMachineType = 0;
    int versionNum = 0;
    bool tcpConnectable = false;
    std::string uniqueID;
    Bytes ips;
    std::string name;
    void BytesParse() override;
    Bytes EncodeBody() const;  // texts cut or padded with 00 to their field
};

// Cerida heartbeat reply, at least 11 bytes: STM32Version (4), languageType, protect,
// audioCNVersion = b6 * 64 + b7, charge, audioENVersion = b9 * 64 + b10.
class CeridaHeartbeatResponse : public MessageBase {
public:
    Bytes STM32Version;
    uint8_t languageType = 0;
    bool protect = false;
    int audioCNVersion = 0;
    bool charge = false;
    int audioENVersion = 0;
    void BytesParse() override;
    Bytes EncodeBody() const;  // audio versions split as value / 64, value % 64
};

}  // namespace protocol
