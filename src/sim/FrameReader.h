#pragma once
// FrameReader: cuts robot frames out of a byte stream (a TCP connection, or one datagram).
//
// A frame is AA 55, a big-endian length L (bytes after the length field, checksum included,
// so L >= 8), then L bytes: machine type, first code, second code, 3 reserved, sequence number,
// body (L - 8 bytes), checksum (sum of every earlier byte of the frame, modulo 256).
// The cutting is the app's own (hostactivity::RobotFrameReader): bytes that cannot start a frame
// are skipped up to the next AA 55, a frame whose checksum does not match is skipped as well
// (counted in `dropped`), and the buffer never holds more than one frame's worth of bytes beyond
// what it was given. The robot takes any length the field can hold, and the frames it finds do
// not depend on how the stream was cut.
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/host/RobotFrameReader.h"

namespace sim {

struct RobotFrame {
    uint8_t machineType = 0;
    uint8_t first = 0;
    uint8_t second = 0;
    uint8_t sequence = 0;
    std::vector<uint8_t> body;

    // AA 55, length, header, body, checksum.
    static std::vector<uint8_t> Build(uint8_t machineType, uint8_t first, uint8_t second, uint8_t sequence,
                                      const std::vector<uint8_t>& body);
};

class FrameReader {
public:
    static constexpr size_t MAX_FRAME = 65535 + 4;

    void Append(const uint8_t* data, size_t size) { _reader.Append(data, size); }
    void Append(const std::vector<uint8_t>& data) { Append(data.data(), data.size()); }
    // The next whole frame, or none until more bytes arrive.
    std::optional<RobotFrame> Next();
    size_t buffered() const { return _reader.buffered(); }
    uint64_t dropped() const { return _reader.dropped(); }

private:
    hostactivity::RobotFrameReader _reader{hostactivity::RobotFrameReader::MAX_LENGTH, false};
};

}  // namespace sim
