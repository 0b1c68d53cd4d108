#pragma once
// MessageItem: one message framed for the robot.
//
// Frame (header numbers big-endian):
//   0  AA 55            marker
//   2  length (2)       bytes from offset 4 to the end, checksum included: body + 8
//   4  machine type     low 8 bits
//   5  first code, 6  second code
//   7  00 00 00         reserved
//   10 sequence number  1..254, per code pair
//   11 body (n bytes)
//   11+n checksum       sum of bytes 0..10+n modulo 256
// The sequence counter's key is the pair the message's class is registered under
// (MessageConf.GetMessageTypeByType), not the codes passed in; unregistered classes share (0, 0).
// Counters live for the process. A body longer than MAX_BODY_LENGTH cannot be framed: the item
// stays empty and an error is logged.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "protocol/Bytes.h"
#include "protocol/CodePair.h"
#include "protocol/IMessage.h"

namespace protocol {

class MessageItem {
public:
    static constexpr size_t HEADER_LENGTH = 11;
    static constexpr size_t MAX_BODY_LENGTH = 65527;

    MessageItem() = default;
    // A null message leaves the item empty (no frame).
    MessageItem(std::shared_ptr<IMessage> m, uint8_t firstMessageCode, uint8_t secondMessageCode);

    int machineType = 0;
    uint8_t firstMessageCode = 0;
    uint8_t secondMessageCode = 0;
    Bytes messageItemBytes;
    std::shared_ptr<IMessage> message;

    // Sum of all bytes modulo 256 (0 for none).
    static uint8_t GetVerifyByte(const Bytes& bytes);

    // The last sequence number used for a key (0 when none yet).
    static uint8_t LastIndex(CodePair key);
    // Forgets every counter. Tests only: the app never resets them.
    static void ResetIndexes();

    // The next sequence number for a key: 1..254, cyclic.
    static uint8_t NextIndex(CodePair key);
};

}  // namespace protocol
