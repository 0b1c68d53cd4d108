#pragma once
// Run control and the generic messages; their pairs come from config/message_pairs.json.
#include <cstdint>

#include "protocol/MessageBase.h"

namespace protocol {

// 4 bytes: messId, big-endian.
class StopExecution : public MessageBase {
public:
    int messId = 0;
    void setMessID(int id) { messId = id; }
    void Parse2Bytes() override;
    bool DecodeBody(const Bytes& body);
};

// The robot's answer to a command request, matched by messID. At least 8 bytes: messID and
// value, both big-endian; shorter bodies leave both 0. Logs
// "[HOLM][ScratchReceive::BytesParse][messID:{0}, value:{1}]" to the console after decoding.
class ScratchReceive : public MessageBase {
public:
    int messID = 0;
    int value = 0;
    void BytesParse() override;
    Bytes EncodeBody() const;
};

// 1 byte: none.
class NoneRequest : public MessageBase {
public:
    uint8_t none = 0;
    void SetNonebyte(uint8_t v) { none = v; }
    void Parse2Bytes() override;
};

// Decoded from at least 5 bytes: state = byte 0, length big-endian at 1..4. Sent, its body is
// 01 followed by length (4 bytes, big-endian).
class NoneResponse : public MessageBase {
public:
    int state = 0;
    int length = 0;
    void Parse2Bytes() override;
    void BytesParse() override;
};

}  // namespace protocol
