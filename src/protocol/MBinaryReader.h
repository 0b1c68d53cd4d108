#pragma once
// MBinaryReader: reads a byte buffer from a position that only moves forward. Numbers are
// little-endian. The buffer is outside input: no read goes past its end. A numeric read that
// does not fit throws EndOfStream and leaves the position unchanged; ReadStringC without a
// terminating 00 returns the rest of the buffer.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "protocol/Bytes.h"

namespace protocol {

class EndOfStream : public std::runtime_error {
public:
    EndOfStream() : std::runtime_error("Unable to read beyond the end of the stream.") {}
};

class MBinaryReader {
public:
    explicit MBinaryReader(Bytes bytes);
    // Reads an existing in-memory buffer shared with its owner.
    explicit MBinaryReader(std::shared_ptr<const Bytes> stream, size_t position = 0);

    // Bytes up to the next 00 decoded as UTF-8 (invalid sequences become U+FFFD); the position
    // ends after the 00.
    std::string ReadStringC();
    void Close();

    uint8_t ReadByte();
    int8_t ReadSByte();
    bool ReadBoolean();
    int16_t ReadInt16();
    uint16_t ReadUInt16();
    int32_t ReadInt32();
    uint32_t ReadUInt32();
    int64_t ReadInt64();
    float ReadFloat();
    double ReadDouble();
    Bytes ReadBytes(size_t count);  // up to count bytes (fewer at the end)

    size_t Position() const { return _pos; }
    void SetPosition(size_t pos) { _pos = pos > Length() ? Length() : pos; }
    size_t Length() const { return _data ? _data->size() : 0; }
    size_t Remaining() const { return Length() - _pos; }

private:
    std::shared_ptr<const Bytes> _data;
    size_t _pos = 0;

    uint64_t ReadLE(size_t n);
};

}  // namespace protocol
