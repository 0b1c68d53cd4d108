/*
 * Checks the binary writer and reader: little-endian numbers, zero-terminated UTF-8 strings, and
 * what the reader does when the data runs out.
 */
#include <gtest/gtest.h>

#include "HexBytes.h"
#include "protocol/MBinaryReader.h"
#include "protocol/MBinaryWriter.h"

namespace {
using namespace protocol;
using bbtest::Hex;
using bbtest::HexText;

TEST(MBinaryTest, WriterIsLittleEndianAndUtf8) {
    MBinaryWriter w;
    w.WriteByte(0xAB);
    w.WriteInt(0x01020304);
    w.WriteFloat(1.0f);
    w.WriteStringC("é");
    w.WriteChar(U'中');
    // WriteStringC adds the 00 after C3 A9; WriteChar adds none.
    EXPECT_EQ(HexText(w.ToArray()), "AB 04 03 02 01 00 00 80 3F C3 A9 00 E4 B8 AD");
    w.Clear();
    EXPECT_TRUE(w.ToArray().empty());
    w.WriteInt32BigEndian(-100);
    EXPECT_EQ(HexText(w.ToArray()), "FF FF FF 9C");
    w.Close();
    EXPECT_EQ(w.Length(), 0u);
}

TEST(MBinaryTest, ReadStringCStopsAfterTheTerminator) {
    MBinaryReader r(Hex("41 42 00 43"));
    EXPECT_EQ(r.ReadStringC(), "AB");
    // The position is past the 00, so the next read starts at 43.
    EXPECT_EQ(r.Position(), 3u);
    EXPECT_EQ(r.ReadByte(), 0x43);
}

TEST(MBinaryTest, ReaderNeverReadsPastTheEnd) {
    MBinaryReader r(Hex("43 44"));
    EXPECT_EQ(r.ReadStringC(), "CD") << "no terminator: the rest";
    EXPECT_EQ(r.Position(), 2u);
    EXPECT_EQ(r.ReadStringC(), "");
    EXPECT_THROW(r.ReadByte(), EndOfStream);
    MBinaryReader n(Hex("01 02 03"));
    EXPECT_THROW(n.ReadInt32(), EndOfStream);
    // A failed read consumes nothing, so the same bytes can still be read as a smaller type: 01 02
    // gives 0x0201.
    EXPECT_EQ(n.Position(), 0u);
    EXPECT_EQ(n.ReadUInt16(), 0x0201);
    // Unlike the number reads, this returns what is left instead of throwing.
    EXPECT_EQ(n.ReadBytes(10).size(), 1u);
    MBinaryReader bad(Hex("FF C3 28 00"));
    // FF and the broken lead byte C3 each become a replacement character, and 28 survives as the
    // bracket.
    EXPECT_EQ(bad.ReadStringC(), "\xEF\xBF\xBD\xEF\xBF\xBD(");
    MBinaryReader closed(Hex("01"));
    closed.Close();
    EXPECT_EQ(closed.ReadStringC(), "");
    EXPECT_TRUE(closed.ReadBytes(3).empty());
}

TEST(MBinaryTest, ReaderOverASharedStream) {
    auto data = std::make_shared<const Bytes>(Hex("00 00 80 3F 78 00"));
    MBinaryReader r(data);
    // 00 00 80 3F is 0x3F800000 in little-endian order, which is 1.0f.
    EXPECT_FLOAT_EQ(r.ReadFloat(), 1.0f);
    EXPECT_EQ(r.ReadStringC(), "x");
    EXPECT_EQ(r.Remaining(), 0u);
}

}  // namespace
