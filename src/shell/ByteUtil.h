#pragma once
// ByteUtil: conversions between numbers, text and bytes, mostly for the scripts. Every
// multi-byte conversion is little-endian (least significant byte first).
//
// ScriptByteList is the form the script host turns into a script table (element i at key
// i + 1): bytes as integers 0..255 (or -128..127 where signed bytes are asked for).
// Reading or copying outside an array throws std::out_of_range with the offending range.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

using ByteArray = std::vector<uint8_t>;
using ScriptByteList = std::vector<int>;

class ByteUtil {
public:
    // The low 8 bits of value.
    static uint8_t Int2Byte(int value);
    static int32_t Bytes2Int(std::span<const uint8_t> bytes, int startIndex);
    static float Bytes2Float(std::span<const uint8_t> bytes, int startIndex);
    // For a script table of bytes; startIndex counts from 0 like the byte-array form.
    static float Bytes2Float(const ScriptByteList& byteTable, int startIndex);
    static ByteArray Int2Bytes(int32_t value);
    static ScriptByteList Int2BytesTable(int32_t value);
    static ScriptByteList Float2Bytes(float value);
    static std::vector<int8_t> Float2SBytes(float value);
    // Copies length bytes and returns destinationBytes.
    static ByteArray& BytesCopy(std::span<const uint8_t> sourceBytes, int sourceIndex, ByteArray& destinationBytes,
                                int destinationIndex, int length);
    static ByteArray CreateNewByteArray(int length);

    // ASCII bytes; each character outside ASCII (and each byte of broken UTF-8) becomes 3F "?".
    static ByteArray GetBytesFromString(std::string_view str);
    static ByteArray GetByteListFromString(std::string_view str);
    static ScriptByteList GetBytesFromStringToLua(std::string_view str, int& length);
    static ScriptByteList GetUtf_8BytesFromStringToLua(std::string_view str, int& length);
    static ByteArray GetByteListOfUTF8String(std::string_view str);
    static ByteArray GetByteListOfASCIIString(std::string_view str);
    // Bytes of s in UTF-8.
    static int GetByteCountOfString(std::string_view s);
    static int GetByteCountOfByAddedString(std::string_view s, std::string_view addedChar);

    // Shifts by length modulo 32; RightMove is arithmetic.
    static int32_t LeftMove(int32_t value, int length);
    static int32_t RightMove(int32_t value, int length);
    // A decimal integer (optional sign, surrounding white space allowed), else 0.
    static int32_t GetIntTryParse(std::string_view str);

    // Sets (nValue 1) or clears (0) bit nTargetPos counted from the most significant bit
    // (0 = 80 ... 7 = 01); 0 for a position outside 0..7 or another value.
    static uint8_t setBit(uint8_t byTargetByte, int nTargetPos, int nValue);
    // value in base 2 (two's complement when negative), zero-padded in front to `number`
    // digits; the most significant `number` digits when longer.
    static std::vector<int> Int2Binary(int32_t value, int number);
};

}  // namespace shell
