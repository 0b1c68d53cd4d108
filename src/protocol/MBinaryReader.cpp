/*
 * Keeps a shared buffer and a position that stays within its length, which keeps Remaining from
 * wrapping below zero. The numeric reads go through ReadLE, which checks the whole width before it
 * moves, and then reinterpret the bits. After Close the length is 0, so numeric reads throw while
 * ReadStringC and ReadBytes return nothing.
 */
#include "protocol/MBinaryReader.h"

#include <cstring>

#include "platform/engine/core/Utf8.h"

namespace protocol {

MBinaryReader::MBinaryReader(Bytes bytes) : _data(std::make_shared<const Bytes>(std::move(bytes))) {}

MBinaryReader::MBinaryReader(std::shared_ptr<const Bytes> stream, size_t position) : _data(std::move(stream)) {
    // Clamped to the buffer's length, so _data must be set first; a null stream gives position 0.
    SetPosition(position);
}

std::string MBinaryReader::ReadStringC() {
    if (!_data) return {};
    const Bytes& d = *_data;
    size_t start = _pos;
    size_t end = start;
    while (end < d.size() && d[end] != 0) ++end;
    std::string s = engine::Utf8Sanitize(d.data() + start, end - start);
    // Steps over the 00 only when one was found, so the position stays within the buffer.
    _pos = end < d.size() ? end + 1 : end;
    return s;
}

void MBinaryReader::Close() {
    _data.reset();
    _pos = 0;
}

uint64_t MBinaryReader::ReadLE(size_t n) {
    if (Remaining() < n) throw EndOfStream();
    uint64_t v = 0;
    // Bytes 34 12 give 0x1234, whatever the host's byte order.
    for (size_t i = 0; i < n; ++i) v |= static_cast<uint64_t>((*_data)[_pos + i]) << (8 * i);
    _pos += n;
    return v;
}

uint8_t MBinaryReader::ReadByte() { return static_cast<uint8_t>(ReadLE(1)); }
int8_t MBinaryReader::ReadSByte() { return static_cast<int8_t>(ReadLE(1)); }
bool MBinaryReader::ReadBoolean() { return ReadLE(1) != 0; }
// Bytes FE FF are read as 0xFFFE, which the cast turns into -2.
int16_t MBinaryReader::ReadInt16() { return static_cast<int16_t>(ReadLE(2)); }
uint16_t MBinaryReader::ReadUInt16() { return static_cast<uint16_t>(ReadLE(2)); }
int32_t MBinaryReader::ReadInt32() { return static_cast<int32_t>(ReadLE(4)); }
uint32_t MBinaryReader::ReadUInt32() { return static_cast<uint32_t>(ReadLE(4)); }
int64_t MBinaryReader::ReadInt64() { return static_cast<int64_t>(ReadLE(8)); }

float MBinaryReader::ReadFloat() {
    auto u = static_cast<uint32_t>(ReadLE(4));
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

double MBinaryReader::ReadDouble() {
    uint64_t u = ReadLE(8);
    double d;
    std::memcpy(&d, &u, 8);
    return d;
}

Bytes MBinaryReader::ReadBytes(size_t count) {
    if (!_data) return {};
    size_t n = count < Remaining() ? count : Remaining();
    Bytes out(_data->begin() + static_cast<std::ptrdiff_t>(_pos), _data->begin() + static_cast<std::ptrdiff_t>(_pos + n));
    _pos += n;
    return out;
}

}  // namespace protocol
