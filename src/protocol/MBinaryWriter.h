#pragma once
// MBinaryWriter: writes into a growing in-memory buffer (empty at start). Numbers are
// little-endian, text is UTF-8. The big-endian writes are for robot message bodies, whose
// multi-byte fields are most significant byte first.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "protocol/Bytes.h"

namespace protocol {

class MBinaryWriter {
public:
    MBinaryWriter() = default;

    void WriteByte(uint8_t value) { _buf.push_back(value); }
    void WriteInt(int32_t value);      // 4 bytes, little-endian
    void WriteFloat(float value);      // IEEE 754 single, 4 bytes, little-endian
    void WriteStringC(std::string_view value);  // UTF-8 bytes, then 00
    void Clear() { _buf.clear(); }
    Bytes ToArray() const { return _buf; }
    // Releases the buffer; the writer is empty afterwards.
    void Close() { Bytes().swap(_buf); }

    // General writes.
    void Write(uint8_t value) { WriteByte(value); }
    void Write(const Bytes& bytes) { _buf.insert(_buf.end(), bytes.begin(), bytes.end()); }
    void Write(const uint8_t* data, size_t size) { _buf.insert(_buf.end(), data, data + size); }
    void Write(int32_t value) { WriteInt(value); }
    void WriteText(std::string_view utf8) { _buf.insert(_buf.end(), utf8.begin(), utf8.end()); }
    void WriteChar(char32_t c);  // its UTF-8 bytes

    // Robot body fields: most significant byte first.
    void WriteInt32BigEndian(int32_t value);
    void WriteUInt32BigEndian(uint32_t value);
    void WriteInt16BigEndian(int32_t value);  // the low 16 bits

    size_t Length() const { return _buf.size(); }
    const Bytes& Buffer() const { return _buf; }

private:
    Bytes _buf;
};

}  // namespace protocol
