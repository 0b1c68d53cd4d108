/*
 * Converts between numbers, text and byte lists through a few shared helpers. Numbers pass through
 * a 32-bit pattern that LittleEndian32 reads and Bytes32 writes, floats being reinterpreted bit by
 * bit rather than rounded. Indexed reads and copies go through CheckRange first, and the ASCII
 * conversions all rest on GetBytesFromString. No state is kept between calls.
 */
#include "shell/ByteUtil.h"

#include <array>
#include <bit>
#include <cstring>
#include <stdexcept>

#include "shell/NumberText.h"

namespace shell {
namespace {
// Negative values are refused before the casts, and the sum is made in size_t, so a large start
// plus count cannot overflow int and slip past the test.
void CheckRange(size_t size, int start, int count, const char* what) {
    if (start < 0 || count < 0 || static_cast<size_t>(start) + static_cast<size_t>(count) > size)
        throw std::out_of_range(std::string(what) + ": " + std::to_string(count) + " bytes at " +
                                std::to_string(start) + " outside an array of " + std::to_string(size));
}

// Each byte is widened to unsigned before shifting; as a plain int, a top byte of 80 or more would
// shift into the sign bit. 00 00 80 3F gives 3F800000, which is 1.0 as a float.
uint32_t LittleEndian32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

std::array<uint8_t, 4> Bytes32(uint32_t v) {
    return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
}

// Length of the UTF-8 sequence starting at s[i], or 0 when it is not a valid one.
size_t Utf8SequenceLength(std::string_view s, size_t i) {
    auto c = static_cast<unsigned char>(s[i]);
    // The leading bits give the length: C3 starts two bytes, E4 three, F0 four. A continuation
    // byte such as 80 matches none and gives 0.
    size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    // Refuses a sequence cut off by the end of the text, which also keeps the loop below inside
    // it.
    if (n == 0 || i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
    return n;
}

template <typename Out>
Out ToList(std::span<const uint8_t> bytes) {
    return Out(bytes.begin(), bytes.end());
}
}  // namespace

// Wraps instead of clamping: 300 gives 44 and -1 gives 255.
uint8_t ByteUtil::Int2Byte(int value) { return static_cast<uint8_t>(value & 0xFF); }

int32_t ByteUtil::Bytes2Int(std::span<const uint8_t> bytes, int startIndex) {
    CheckRange(bytes.size(), startIndex, 4, "Bytes2Int");
    return static_cast<int32_t>(LittleEndian32(bytes.data() + startIndex));
}

float ByteUtil::Bytes2Float(std::span<const uint8_t> bytes, int startIndex) {
    CheckRange(bytes.size(), startIndex, 4, "Bytes2Float");
    return std::bit_cast<float>(LittleEndian32(bytes.data() + startIndex));
}

float ByteUtil::Bytes2Float(const ScriptByteList& byteTable, int startIndex) {
    CheckRange(byteTable.size(), startIndex, 4, "Bytes2Float");
    uint8_t b[4];
    // The mask accepts signed and unsigned byte forms alike: -65 and 191 both become BF.
    for (int k = 0; k < 4; ++k) b[k] = static_cast<uint8_t>(byteTable[static_cast<size_t>(startIndex + k)] & 0xFF);
    return std::bit_cast<float>(LittleEndian32(b));
}

ByteArray ByteUtil::Int2Bytes(int32_t value) {
    auto b = Bytes32(static_cast<uint32_t>(value));
    return ByteArray(b.begin(), b.end());
}

ScriptByteList ByteUtil::Int2BytesTable(int32_t value) {
    auto b = Bytes32(static_cast<uint32_t>(value));
    return ScriptByteList(b.begin(), b.end());
}

ScriptByteList ByteUtil::Float2Bytes(float value) {
    auto b = Bytes32(std::bit_cast<uint32_t>(value));
    return ScriptByteList(b.begin(), b.end());
}

std::vector<int8_t> ByteUtil::Float2SBytes(float value) {
    auto b = Bytes32(std::bit_cast<uint32_t>(value));
    std::vector<int8_t> out;
    // Same bits, read as signed: -1.0 is 00 00 80 BF and gives 0, 0, -128, -65.
    for (uint8_t x : b) out.push_back(static_cast<int8_t>(x));
    return out;
}

ByteArray& ByteUtil::BytesCopy(std::span<const uint8_t> sourceBytes, int sourceIndex, ByteArray& destinationBytes,
                               int destinationIndex, int length) {
    CheckRange(sourceBytes.size(), sourceIndex, length, "BytesCopy source");
    // Both ranges are checked before anything is written, so a throw leaves the destination
    // unchanged. The destination is never enlarged.
    CheckRange(destinationBytes.size(), destinationIndex, length, "BytesCopy destination");
    // Skips empty copies, where data() may be null; memmove allows source and destination to
    // overlap in the same array.
    if (length > 0)
        std::memmove(destinationBytes.data() + destinationIndex, sourceBytes.data() + sourceIndex,
                     static_cast<size_t>(length));
    return destinationBytes;
}

ByteArray ByteUtil::CreateNewByteArray(int length) {
    if (length < 0) throw std::out_of_range("CreateNewByteArray: negative length " + std::to_string(length));
    return ByteArray(static_cast<size_t>(length), 0);
}

ByteArray ByteUtil::GetBytesFromString(std::string_view str) {
    ByteArray out;
    // An upper bound, as no character yields more bytes than it had.
    out.reserve(str.size());
    for (size_t i = 0; i < str.size();) {
        size_t n = Utf8SequenceLength(str, i);
        if (n == 1) {
            out.push_back(static_cast<uint8_t>(str[i]));
            ++i;
        } else {
            out.push_back('?');
            // A valid character is skipped whole, a broken byte alone, so the loop always
            // advances: "é" (C3 A9) gives one "?", a lone C3 also one.
            i += n ? n : 1;
        }
    }
    return out;
}

ByteArray ByteUtil::GetByteListFromString(std::string_view str) { return GetBytesFromString(str); }

ScriptByteList ByteUtil::GetBytesFromStringToLua(std::string_view str, int& length) {
    auto bytes = GetBytesFromString(str);
    length = static_cast<int>(bytes.size());
    return ToList<ScriptByteList>(bytes);
}

ScriptByteList ByteUtil::GetUtf_8BytesFromStringToLua(std::string_view str, int& length) {
    auto bytes = GetByteListOfUTF8String(str);
    length = static_cast<int>(bytes.size());
    return ToList<ScriptByteList>(bytes);
}

ByteArray ByteUtil::GetByteListOfUTF8String(std::string_view str) { return ByteArray(str.begin(), str.end()); }

ByteArray ByteUtil::GetByteListOfASCIIString(std::string_view str) { return GetBytesFromString(str); }

int ByteUtil::GetByteCountOfString(std::string_view s) { return static_cast<int>(s.size()); }

int ByteUtil::GetByteCountOfByAddedString(std::string_view s, std::string_view addedChar) {
    return static_cast<int>(s.size() + addedChar.size());
}

int32_t ByteUtil::LeftMove(int32_t value, int length) {
    // Shifts as unsigned so that bits may pass through the sign position. The mask makes a length
    // of 33 act as 1.
    return static_cast<int32_t>(static_cast<uint32_t>(value) << (length & 31));
}

int32_t ByteUtil::RightMove(int32_t value, int length) { return value >> (length & 31); }

// Text that does not parse and the text "0" give the same result.
int32_t ByteUtil::GetIntTryParse(std::string_view str) { return NumberText::ReadInt(str).value_or(0); }

uint8_t ByteUtil::setBit(uint8_t byTargetByte, int nTargetPos, int nValue) {
    if (nTargetPos < 0 || nTargetPos > 7 || (nValue != 0 && nValue != 1)) return 0;
    // Position 0 gives 80 and position 7 gives 01, so setBit(0, 2, 1) returns 20 hex.
    auto mask = static_cast<uint8_t>(0x80u >> nTargetPos);
    return nValue ? static_cast<uint8_t>(byTargetByte | mask) : static_cast<uint8_t>(byTargetByte & ~mask);
}

std::vector<int> ByteUtil::Int2Binary(int32_t value, int number) {
    if (number <= 0) return {};
    auto u = static_cast<uint32_t>(value);
    std::vector<int> digits;  // most significant first, no leading zeros ("0" for zero)
    // Index of the highest set bit; zero is handled apart so that it still yields one digit.
    int top = u ? 31 - std::countl_zero(u) : 0;
    for (int bit = top; bit >= 0; --bit) digits.push_back(static_cast<int>((u >> bit) & 1));
    // Pads short numbers in front: 5 with 8 digits gives 0,0,0,0,0,1,0,1.
    if (static_cast<int>(digits.size()) < number)
        digits.insert(digits.begin(), static_cast<size_t>(number) - digits.size(), 0);
    // Cuts from the low end when there are too many digits: 5 is 1,0,1, and with 2 digits gives
    // 1,0.
    digits.resize(static_cast<size_t>(number));
    return digits;
}

}  // namespace shell
