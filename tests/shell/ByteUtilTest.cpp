/*
 * Checks the hex dump, the CRC and the byte helpers with fixed pairs of input and result, so the
 * tests share no state and need no fixture. Multi-byte numbers are little-endian throughout.
 * Offsets or sizes that do not fit throw std::out_of_range, while bad bit arguments and text that
 * is not a valid integer quietly give 0.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "shell/ByteExpand.h"
#include "shell/ByteUtil.h"
#include "shell/CRCUtil.h"

using shell::ByteArray;
using shell::ByteUtil;

namespace {

TEST(ByteExpandTest, HexDump) {
    EXPECT_EQ(shell::ByteExpand::ToCustomString(ByteArray{}), "");
    EXPECT_EQ(shell::ByteExpand::ToCustomString(ByteArray{0x0F}), "0F");
    EXPECT_EQ(shell::ByteExpand::ToCustomString(ByteArray{0xAA, 0x55, 0x07}), "AA,55,07");
    EXPECT_EQ(shell::ByteExpand::ToCustomString(ByteArray{0x00, 0xFF, 0xab}), "00,FF,AB");
}

TEST(CRCUtilTest, StandardCheckValues) {
    // Copies the characters without a terminating zero, which would otherwise change the checksum.
    auto ascii = [](const std::string& s) { return ByteArray(s.begin(), s.end()); };
    EXPECT_EQ(shell::CRCUtil::GetCRCValue(ascii("123456789")), 0xCBF43926u);
    EXPECT_EQ(shell::CRCUtil::GetCRCValue(ByteArray{}), 0u);
    EXPECT_EQ(shell::CRCUtil::GetCRCValue(ascii("The quick brown fox jumps over the lazy dog")), 0x414FA339u);
    // A lone zero byte must differ from empty input: CRC-32 starts from a non-zero register, so
    // leading zeros count.
    EXPECT_EQ(shell::CRCUtil::GetCRCValue(ByteArray{0x00}), 0xD202EF8Du);
}

TEST(ByteUtilTest, SetBitTable) {
    struct Case {
        int byte, pos, value, expected;
    };
    // Position 0 is the most significant bit: setting position 1 of 0x00 gives 0x40, and position
    // 7 gives 0x01. A position of -1 or 8, or a bit value of 2 or -1, gives 0x00 and not the
    // unchanged input, as 0x05 shows.
    const Case cases[] = {
        {0x00, 0, 1, 0x80}, {0x00, 1, 1, 0x40}, {0x00, 7, 1, 0x01}, {0xFF, 7, 0, 0xFE}, {0xFF, 0, 0, 0x7F},
        {0x81, 0, 1, 0x81}, {0x05, 8, 1, 0x00}, {0x05, -1, 1, 0x00}, {0x05, 3, 2, 0x00}, {0x05, 3, -1, 0x00},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ByteUtil::setBit(static_cast<uint8_t>(c.byte), c.pos, c.value), c.expected)
            << c.byte << " pos " << c.pos << " value " << c.value;
}

TEST(ByteUtilTest, Int2BinaryTable) {
    // In two's complement, -2 is 31 ones followed by a single zero, written here with the highest
    // bit first.
    std::vector<int> minusTwo(31, 1);
    minusTwo.push_back(0);
    struct Case {
        int value, number;
        std::vector<int> expected;
    };
    // Short values are padded with zeros on the left, so 5 in 8 places starts with five zeros.
    // Long ones keep their leading digits: 6 is "110", and one place keeps the 1. Negative values
    // use their 32-bit pattern, and zero places give an empty list.
    const Case cases[] = {
        {5, 8, {0, 0, 0, 0, 0, 1, 0, 1}},
        {5, 2, {1, 0}},  // the most significant digits of "101"
        {5, 3, {1, 0, 1}},
        {0, 3, {0, 0, 0}},
        {255, 4, {1, 1, 1, 1}},
        {6, 1, {1}},
        {-1, 3, {1, 1, 1}},
        {-2, 32, minusTwo},
        {5, 0, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ByteUtil::Int2Binary(c.value, c.number), c.expected) << c.value << "," << c.number;
}

TEST(ByteUtilTest, LittleEndianConversions) {
    EXPECT_EQ(ByteUtil::Bytes2Int(ByteArray{0x01, 0, 0, 0}, 0), 1);
    // Offset 1 skips 0xEE; the rest, lowest byte first, reads 0x7FFFFFFF.
    EXPECT_EQ(ByteUtil::Bytes2Int(ByteArray{0xEE, 0xFF, 0xFF, 0xFF, 0x7F}, 1), 0x7FFFFFFF);
    EXPECT_EQ(ByteUtil::Bytes2Int(ByteArray{0xFE, 0xFF, 0xFF, 0xFF}, 0), -2);
    EXPECT_EQ(ByteUtil::Int2Bytes(0x12345678), (ByteArray{0x78, 0x56, 0x34, 0x12}));
    EXPECT_EQ(ByteUtil::Int2BytesTable(-2), (shell::ScriptByteList{0xFE, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(ByteUtil::Float2Bytes(1.0f), (shell::ScriptByteList{0x00, 0x00, 0x80, 0x3F}));
    // -2.0f is 0xC0000000 in IEEE 754, and its top byte 0xC0 is -64 when signed.
    EXPECT_EQ(ByteUtil::Float2SBytes(-2.0f), (std::vector<int8_t>{0, 0, 0, -64}));
    EXPECT_FLOAT_EQ(ByteUtil::Bytes2Float(ByteArray{0x09, 0x00, 0x00, 0x80, 0x3F}, 1), 1.0f);
    EXPECT_FLOAT_EQ(ByteUtil::Bytes2Float(ByteUtil::Float2Bytes(2.5f), 0), 2.5f);
    EXPECT_EQ(ByteUtil::Int2Byte(0x1FF), 0xFF);
    EXPECT_EQ(ByteUtil::Int2Byte(-1), 0xFF);
    // Four bytes from offset 1 would need index 4, one past the end.
    EXPECT_THROW(ByteUtil::Bytes2Int(ByteArray{1, 2, 3, 4}, 1), std::out_of_range);
    EXPECT_THROW(ByteUtil::Bytes2Float(shell::ScriptByteList{1, 2, 3}, 0), std::out_of_range);
    EXPECT_THROW(ByteUtil::Bytes2Int(ByteArray{1, 2, 3, 4}, -1), std::out_of_range);
}

TEST(ByteUtilTest, CopyAndCreate) {
    ByteArray dst = ByteUtil::CreateNewByteArray(5);
    EXPECT_EQ(dst, ByteArray(5, 0));
    // Arguments are source, source offset, destination, destination offset and count: three bytes
    // from index 1 land at index 2. The result is a reference to the destination itself, not a
    // copy.
    ByteArray& same = ByteUtil::BytesCopy(ByteArray{1, 2, 3, 4}, 1, dst, 2, 3);
    EXPECT_EQ(&same, &dst);
    EXPECT_EQ(dst, (ByteArray{0, 0, 2, 3, 4}));
    // Here the destination is too short, as two bytes from index 4 need six places. The next call
    // overruns the source instead.
    EXPECT_THROW(ByteUtil::BytesCopy(ByteArray{1, 2}, 0, dst, 4, 2), std::out_of_range);
    EXPECT_THROW(ByteUtil::BytesCopy(ByteArray{1, 2}, 1, dst, 0, 2), std::out_of_range);
    EXPECT_EQ(dst, (ByteArray{0, 0, 2, 3, 4}));  // nothing copied on error
    EXPECT_THROW(ByteUtil::CreateNewByteArray(-1), std::out_of_range);
}

TEST(ByteUtilTest, TextBytes) {
    EXPECT_EQ(ByteUtil::GetBytesFromString("AB?"), (ByteArray{0x41, 0x42, 0x3F}));
    EXPECT_EQ(ByteUtil::GetBytesFromString("a机器b"), (ByteArray{'a', '?', '?', 'b'}));  // one "?" per character
    EXPECT_EQ(ByteUtil::GetByteListOfASCIIString("\xFF" "x"), (ByteArray{'?', 'x'}));
    EXPECT_EQ(ByteUtil::GetByteListOfUTF8String("机"), (ByteArray{0xE6, 0x9C, 0xBA}));
    // Starting at -1 shows that the call really writes the length.
    int length = -1;
    EXPECT_EQ(ByteUtil::GetUtf_8BytesFromStringToLua("é1", length), (shell::ScriptByteList{0xC3, 0xA9, '1'}));
    EXPECT_EQ(length, 3);
    EXPECT_EQ(ByteUtil::GetBytesFromStringToLua("é1", length), (shell::ScriptByteList{'?', '1'}));
    EXPECT_EQ(length, 2);
    // Two characters of three UTF-8 bytes each and one letter make 7.
    EXPECT_EQ(ByteUtil::GetByteCountOfString("机器a"), 7);
    EXPECT_EQ(ByteUtil::GetByteCountOfByAddedString("ab", "人"), 5);
}

TEST(ByteUtilTest, ShiftsAndParsing) {
    EXPECT_EQ(ByteUtil::LeftMove(1, 4), 16);
    EXPECT_EQ(ByteUtil::LeftMove(1, 33), 2);  // modulo 32
    EXPECT_EQ(ByteUtil::LeftMove(1, 31), INT32_MIN);
    EXPECT_EQ(ByteUtil::RightMove(-16, 2), -4);  // arithmetic
    // The shift count wraps too: 36 modulo 32 is 4, and 256 shifted right by 4 is 16.
    EXPECT_EQ(ByteUtil::RightMove(256, 36), 16);
    struct Case {
        const char* text;
        int expected;
    };
    // Outer spaces and one sign are accepted. Anything left over gives 0, and so does overflow:
    // 2147483648 is one above the largest int, while -2147483648 still fits.
    const Case cases[] = {{"42", 42}, {" -7 ", -7}, {"+3", 3}, {"", 0}, {"4x", 0}, {"1.5", 0}, {"2147483648", 0},
                          {"-2147483648", INT32_MIN}, {"++1", 0}, {"+-1", 0}, {"-", 0}};
    for (const auto& c : cases) EXPECT_EQ(ByteUtil::GetIntTryParse(c.text), c.expected) << '"' << c.text << '"';
}

}  // namespace
