/*
 * Checks building robot frames and cutting them back out of a byte stream. Bytes go in through
 * Append in pieces, and Next is called until it returns nothing, since one piece may complete
 * several frames. Noise and frames with a bad checksum are skipped, while an incomplete frame
 * stays buffered until more bytes arrive.
 */
#include "sim/FrameReader.h"

#include <gtest/gtest.h>

namespace {

std::vector<uint8_t> Cat(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

}  // namespace

TEST(FrameReaderTest, BuildsTheFrameLayout) {
    // The controller version request for machine type 16, first of its pair.
    auto f = sim::RobotFrame::Build(16, 17, 6, 1, {});
    // Length 8 counts the bytes after the length field, checksum included. The eleven bytes before
    // the checksum add up to 0x12F, whose low byte is 2F.
    EXPECT_EQ(f, (std::vector<uint8_t>{0xAA, 0x55, 0x00, 0x08, 0x10, 0x11, 0x06, 0, 0, 0, 0x01, 0x2F}));
}

TEST(FrameReaderTest, CutsFramesOutOfAStream) {
    auto a = sim::RobotFrame::Build(8, 0, 7, 1, {1, 2, 3});
    auto b = sim::RobotFrame::Build(8, 17, 6, 2, {});
    auto bad = sim::RobotFrame::Build(8, 1, 9, 3, {9});
    bad.back() ^= 0xFF;  // wrong checksum
    // The false marker announces a length of 3, less than the 8 of an empty frame; it must not
    // cost the reader the good frames behind it.
    auto stream = Cat({{0x00, 0xAA, 0x13}, a, {0xAA, 0x55, 0x00, 0x03}, bad, b, {0xAA}});
    // Whole, and one byte at a time: the same frames.
    for (size_t piece : {stream.size(), size_t(1), size_t(5)}) {
        sim::FrameReader r;
        std::vector<sim::RobotFrame> got;
        for (size_t at = 0; at < stream.size(); at += piece) {
            r.Append(stream.data() + at, std::min(piece, stream.size() - at));
            while (auto f = r.Next()) got.push_back(*f);
        }
        ASSERT_EQ(got.size(), 2u) << piece;
        EXPECT_EQ(got[0].second, 7);
        EXPECT_EQ(got[0].body, (std::vector<uint8_t>{1, 2, 3}));
        EXPECT_EQ(got[0].sequence, 1);
        EXPECT_EQ(got[1].first, 17);
        EXPECT_TRUE(got[1].body.empty());
        EXPECT_GE(r.dropped(), 3u);
        EXPECT_LE(r.buffered(), 1u);  // the trailing AA may start a marker
    }
}

TEST(FrameReaderTest, WaitsForTheRestOfALongFrame) {
    // With 300 body bytes the length is 308, which needs both length bytes.
    auto big = sim::RobotFrame::Build(8, 1, 9, 1, std::vector<uint8_t>(300, 0x41));
    sim::FrameReader r;
    r.Append(big.data(), 100);
    EXPECT_FALSE(r.Next());
    r.Append(big.data() + 100, big.size() - 100);
    auto f = r.Next();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->body.size(), 300u);
}
