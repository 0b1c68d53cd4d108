#pragma once
// RobotFrameReader: cuts whole robot frames out of a byte stream (a TCP connection, or one
// datagram at a time), whatever the peer sends.
//
// A frame is AA 55, a big-endian length L (bytes after the length field, checksum included, so
// 8 <= L <= maxLength), then L bytes ending in the additive checksum of every earlier byte.
// - Bytes before a marker are skipped; a trailing AA is kept, as it may begin the next marker.
// - A marker whose length is below 8 or above maxLength, or whose whole frame fails the
//   checksum, is no frame start: the reader skips its two marker bytes and looks again.
// - While a frame is incomplete, a later marker that already begins a whole frame with a good
//   checksum shows that the first marker was no frame start either (its length was damaged), so
//   a bad length never holds up the frames behind it for longer than the next good frame. (So
//   the frames found may depend on how the stream was cut when a frame's body holds a whole
//   frame; laterFrameResyncs = false keeps them independent of the cuts.)
// Every skip is counted in dropped(). The buffer holds at most one frame's worth of bytes
// (maxLength + 4) beyond what has been consumed.
//
//   RobotFrameReader r;
//   r.Append(data, n);
//   while (auto frame = r.Next()) Use(*frame);   // marker to checksum, exactly
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace hostactivity {

class RobotFrameReader {
public:
    // The length field is 16 bits.
    static constexpr size_t MAX_LENGTH = 65535;
    // Replies of a robot are far shorter; scripts may register longer ones.
    static constexpr size_t DEFAULT_MAX_LENGTH = 4096;

    explicit RobotFrameReader(size_t maxLength = DEFAULT_MAX_LENGTH, bool laterFrameResyncs = true);

    void Append(const uint8_t* data, size_t size);
    void Append(const std::vector<uint8_t>& data) { Append(data.data(), data.size()); }
    // The next whole frame, or none until more bytes arrive.
    std::optional<std::vector<uint8_t>> Next();

    size_t buffered() const { return _buf.size() - _start; }
    uint64_t dropped() const { return _dropped; }
    size_t maxLength() const { return _maxLength; }
    void Clear();

    // What of one datagram goes on (a datagram never continues in the next one): a datagram that
    // does not begin with the marker, or begins with a whole good frame, goes on whole (raw data
    // is the scripts' business; bytes after a frame are ignored by the dispatcher); otherwise
    // only the whole good frames in it, which may be none. `dropped` counts the pieces left out.
    static std::vector<std::vector<uint8_t>> DatagramParts(std::vector<uint8_t> datagram, size_t maxLength,
                                                           uint64_t* dropped = nullptr);

private:
    std::vector<uint8_t> _buf;
    size_t _start = 0;
    uint64_t _dropped = 0;
    size_t _maxLength;
    bool _laterFrameResyncs;

    // 0: p does not begin a frame; else the frame's size, when all of it is within n bytes and
    // the checksum holds; SIZE_MAX: it may begin one, more bytes are needed.
    size_t FrameAt(const uint8_t* p, size_t n) const;
    void Skip(size_t n);
    void Compact();
};

}  // namespace hostactivity
