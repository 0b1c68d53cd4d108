/*
 * Feeds hand-built byte streams to the frame reader and checks which frames come back. `Good`
 * builds a small valid frame, `BadSum` and `Cut` damage one, `Cat` joins pieces into a stream, and
 * `Read` hands that stream over in chunks, draining the reader after each one. The reader keeps
 * unfinished bytes between appends, so the tests watch its buffer as well as its output.
 * `DatagramParts` is checked apart, because it gets a whole packet at once and needs no reader
 * object.
 */
#include "platform/host/RobotFrameReader.h"

#include <gtest/gtest.h>

#include "platform/host/RobotFrames.h"

using hostactivity::BuildRobotFrame;
using hostactivity::RobotFrameReader;
using Bytes = std::vector<uint8_t>;

namespace {

Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

Bytes Good(uint8_t n) { return BuildRobotFrame(8, 240, 6, n, {n, n, n, n}); }

Bytes Cut(Bytes f, size_t keep) {
    f.resize(keep);
    return f;
}

Bytes BadSum(uint8_t n) {
    auto f = Good(n);
    // Marker and length stay valid, so the checksum alone can give this frame away.
    f.back() ^= 0x5A;
    return f;
}

// Reads the stream cut into pieces of `piece` bytes.
std::vector<Bytes> Read(const Bytes& stream, size_t piece, RobotFrameReader& r) {
    std::vector<Bytes> got;
    // `piece` must not be 0, or `at` would never advance. The last chunk may be shorter: 12 bytes
    // in fives go as 5, 5 and 2.
    for (size_t at = 0; at < stream.size(); at += piece) {
        r.Append(stream.data() + at, std::min(piece, stream.size() - at));
        while (auto f = r.Next()) got.push_back(*f);
    }
    return got;
}

}  // namespace

// Whatever comes before a good frame, the good frames behind it come out whole, and nothing else.
TEST(RobotFrameReaderTest, SkipsWhatDoesNotParseAndKeepsTheGoodFrames) {
    struct Case {
        const char* what;
        Bytes junk;
    };
    const Case cases[] = {
        {"garbage before the marker", {0x01, 0x02, 0x03, 0x04, 0xAA, 0x13}},
        {"a length below 8", {0xAA, 0x55, 0x00, 0x03, 0x10}},
        {"a length above the bound", {0xAA, 0x55, 0xFF, 0xFF, 0x10, 0xA0, 0x06}},
        {"a bad checksum", BadSum(9)},
        {"a damaged length within the bound", {0xAA, 0x55, 0x03, 0x17, 0x10, 0xA0, 0x06, 0, 0, 0, 1, 2}},
        {"a frame cut short", Cut(Good(9), 7)},
    };
    for (const auto& c : cases) {
        // The length 0x0317 claims 791 bytes, far more than follow it, so a reader that simply
        // waited for them would never give out frames 2 and 3.
        const Bytes stream = Cat({Good(1), c.junk, Good(2), Good(3)});
        for (size_t piece : {stream.size(), size_t(1), size_t(5)}) {
            SCOPED_TRACE(std::string(c.what) + ", pieces of " + std::to_string(piece));
            RobotFrameReader r;
            auto got = Read(stream, piece, r);
            ASSERT_EQ(got.size(), 3u);
            EXPECT_EQ(got[0], Good(1));
            EXPECT_EQ(got[1], Good(2));
            EXPECT_EQ(got[2], Good(3));
            EXPECT_GE(r.dropped(), 1u);
            EXPECT_EQ(r.buffered(), 0u);
        }
    }
}

TEST(RobotFrameReaderTest, WaitsForALongFrameWithinTheBoundAndHoldsNoMore) {
    const Bytes big = BuildRobotFrame(8, 161, 9, 1, Bytes(1000, 0x41));
    RobotFrameReader r;
    // The first 600 bytes are a valid start of a longer frame: the reader has to keep them and
    // answer nothing yet.
    r.Append(big.data(), 600);
    EXPECT_FALSE(r.Next());
    r.Append(big.data() + 600, big.size() - 600);
    auto f = r.Next();
    ASSERT_TRUE(f);
    EXPECT_EQ(*f, big);

    // A stream of markers with the largest length the bound allows never grows the buffer
    // beyond one frame.
    RobotFrameReader small(64);
    for (int i = 0; i < 1000; ++i) {
        small.Append(Bytes{0xAA, 0x55, 0x00, 0x40, 1, 2, 3, 4, 5, 6, 7, 8});
        while (small.Next()) {
        }
        // 0x0040 is 64, the bound given to this reader. The other 4 are the marker and length
        // bytes in front of the counted part, so the limit is 68.
        ASSERT_LE(small.buffered(), 64u + 4u);
    }
}

TEST(RobotFrameReaderTest, DatagramParts) {
    struct Case {
        const char* what;
        Bytes datagram;
        std::vector<Bytes> parts;
        bool dropped;
    };
    const Bytes raw = {0x01, 0x02, 0x03};
    const Bytes trailing = Cat({Good(1), {0xEE}});
    const Case cases[] = {
        {"raw data goes on whole", raw, {raw}, false},
        {"a good frame goes on whole, with what follows it", trailing, {trailing}, false},
        {"a bad checksum goes nowhere", BadSum(1), {}, true},
        {"an oversize length goes nowhere", {0xAA, 0x55, 0xFF, 0xFF, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {}, true},
        {"the good frames behind a bad one", Cat({BadSum(1), Good(2)}), {Good(2)}, true},
        {"a frame cut short goes nowhere", Cut(Good(1), Good(1).size() - 1), {}, true},
        {"nothing", {}, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        uint64_t dropped = 0;
        EXPECT_EQ(RobotFrameReader::DatagramParts(c.datagram, RobotFrameReader::DEFAULT_MAX_LENGTH, &dropped), c.parts);
        // Only whether something was dropped is compared, not how much.
        EXPECT_EQ(dropped > 0, c.dropped);
    }
}
