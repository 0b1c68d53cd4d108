/*
 * Builds small binary files in memory and checks what BinUtil::DecodeBinFile returns and logs for
 * them. Header makes the 112 leading bytes, AddFrame appends frames with a valid checksum, and a
 * test then damages the bytes it is about. With length 20 a frame takes 24 bytes, so the first
 * fills 112 to 135 and the next starts at 136; the fixed offsets in the tests rest on this.
 */
#include <gtest/gtest.h>

#include "firmware/BinUtil.h"
#include "support/LogCapture.h"
#include "support/TestEnv.h"

using firmware::BinUtil;

namespace {

std::vector<uint8_t> Header(uint8_t second = 0x57, uint8_t flags = 1) {
    std::vector<uint8_t> b(112, 0);
    b[0] = 0xAA;
    b[1] = second;
    b[2] = flags;
    return b;
}

// A frame of length L (bytes after the length field, checksum excluded: L - 1 data bytes from
// the model byte): AA 55 L(lo) L(hi) model ... checksum.
void AddFrame(std::vector<uint8_t>& b, size_t len, uint8_t model, uint8_t fill) {
    // Taken before anything is appended, so that the checksum covers this frame alone, from its
    // 0xAA to its last data byte, modulo 256.
    size_t pos = b.size();
    b.push_back(0xAA);
    b.push_back(0x55);
    b.push_back(uint8_t(len & 0xFF));
    b.push_back(uint8_t(len >> 8));
    b.push_back(model);
    for (size_t i = 5; i < len + 3; ++i) b.push_back(uint8_t(fill + i));
    uint8_t sum = 0;
    for (size_t i = pos; i < b.size(); ++i) sum = uint8_t(sum + b[i]);
    b.push_back(sum);
}

class BinUtilTest : public bbtest::LoopTest {};

}  // namespace

TEST_F(BinUtilTest, HeaderAndShortFiles) {
    bbtest::LogCapture cap;
    auto bad = Header(0x41);
    // The frame itself is valid, which leaves the second header byte as the only reason for the
    // empty result.
    AddFrame(bad, 20, 8, 0);
    EXPECT_TRUE(BinUtil::DecodeBinFile(bad, 8, 3).empty());
    EXPECT_TRUE(cap.Contains("bin文件头错误"));
    EXPECT_TRUE(BinUtil::DecodeBinFile({}, 8, 3).empty());
    cap.Clear();
    auto shortFile = Header(0x58);
    // Four bytes after the header are too few for a frame; this ends quietly, without a log line.
    shortFile.resize(116);
    EXPECT_TRUE(BinUtil::DecodeBinFile(shortFile, 8, 3).empty());
    EXPECT_TRUE(cap.Lines().empty());
}

TEST_F(BinUtilTest, FramesGiveTheirServoAngles) {
    auto b = Header();
    AddFrame(b, 20, 8, 0x10);  // 112..135
    AddFrame(b, 20, 9, 0x40);  // 136..159, another model: still decoded
    AddFrame(b, 20, 8, 0x70);
    bbtest::LogCapture cap;
    auto out = BinUtil::DecodeBinFile(b, 8, 3);
    ASSERT_EQ(out.size(), 3u);
    // The angles start 11 bytes into the frame, 112 + 11 = 123, and three servos take six bytes.
    // With fill 0x10 these are 0x1B to 0x20.
    EXPECT_EQ(out[0], std::vector<uint8_t>(b.begin() + 123, b.begin() + 129));
    EXPECT_EQ(out[1], std::vector<uint8_t>(b.begin() + 147, b.begin() + 153));
    EXPECT_TRUE(cap.Contains("机器人型号错误 mFileBuff[4] = 9"));
    // Without flag bit 0 nothing is collected.
    b[2] = 0;
    EXPECT_TRUE(BinUtil::DecodeBinFile(b, 8, 3).empty());
}

TEST_F(BinUtilTest, ErrorsEndDecodingWithWhatWasDecoded) {
    struct Case {
        const char* log;
        std::function<void(std::vector<uint8_t>&)> spoil;
    };
    // Each case damages the second frame only: its first byte, its model byte at 136 + 4, or its
    // end, cut after 14 of 24 bytes. The first frame must still come out.
    std::vector<Case> cases = {
        {"帧头错误", [](std::vector<uint8_t>& b) { b[136] = 0x00; }},
        {"校验和错误", [](std::vector<uint8_t>& b) { b[140] ^= 1; }},
        {"最后一帧损坏", [](std::vector<uint8_t>& b) { b.resize(150); }},
    };
    for (auto& c : cases) {
        auto b = Header();
        AddFrame(b, 20, 8, 1);
        AddFrame(b, 20, 8, 2);
        c.spoil(b);
        // A new capture for each case, so a message from the case before can't satisfy the check.
        bbtest::LogCapture cap;
        auto out = BinUtil::DecodeBinFile(b, 8, 3);
        EXPECT_EQ(out.size(), 1u) << c.log;
        EXPECT_TRUE(cap.Contains(c.log)) << c.log;
    }
}

TEST_F(BinUtilTest, AnglesBeyondTheFrameAreNotRead) {
    auto b = Header();
    AddFrame(b, 20, 8, 0);
    bbtest::LogCapture cap;
    EXPECT_TRUE(BinUtil::DecodeBinFile(b, 8, 100).empty());  // 200 angle bytes in a 24-byte frame
    EXPECT_TRUE(cap.Contains("too short"));
    // A negative servo count still gives one entry for the frame.
    EXPECT_TRUE(BinUtil::DecodeBinFile(b, 8, -4).size() == 1u);
}
