/*
 * Appends values to the buffer byte by byte, using shifts so that the output does not depend on
 * the host's byte order.
 */
#include "protocol/MBinaryWriter.h"

#include <cstring>

#include "platform/engine/core/Utf8.h"

namespace protocol {

void MBinaryWriter::WriteInt(int32_t value) {
    auto u = static_cast<uint32_t>(value);
    // 258 becomes 02 01 00 00.
    for (int i = 0; i < 4; ++i) _buf.push_back(static_cast<uint8_t>(u >> (8 * i)));
}

void MBinaryWriter::WriteFloat(float value) {
    uint32_t u;
    std::memcpy(&u, &value, 4);
    WriteInt(static_cast<int32_t>(u));
}

void MBinaryWriter::WriteStringC(std::string_view value) {
    WriteText(value);
    _buf.push_back(0);
}

void MBinaryWriter::WriteChar(char32_t c) { WriteText(engine::Utf8Encode(c)); }

void MBinaryWriter::WriteUInt32BigEndian(uint32_t value) {
    // 258 becomes 00 00 01 02.
    for (int i = 3; i >= 0; --i) _buf.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void MBinaryWriter::WriteInt32BigEndian(int32_t value) { WriteUInt32BigEndian(static_cast<uint32_t>(value)); }

void MBinaryWriter::WriteInt16BigEndian(int32_t value) {
    // Higher bits are dropped without an error: 65537 is written as 00 01, and -2 as FF FE.
    _buf.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
    _buf.push_back(static_cast<uint8_t>(value & 0xFF));
}

}  // namespace protocol
