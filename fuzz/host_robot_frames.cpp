// links: botblocks_hostactivity
// The desktop host reads discovery and heartbeat replies and the robot's TCP stream itself: any
// bytes must parse or be refused without reading past them, every frame the stream splitter
// gives must parse and pass its checksum, however the bytes are cut; without the look-ahead
// resynchronisation the reader gives the same frames however the bytes are cut; and version
// text must turn into four bytes that print and read back the same.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/host/RobotFrameReader.h"
#include "platform/host/RobotFrames.h"

using namespace hostactivity;

namespace {

void CheckFrame(const std::vector<uint8_t>& bytes, bool mustParse) {
    auto f = ParseRobotFrame(bytes);
    if (!f) {
        if (mustParse) __builtin_trap();
        return;
    }
    size_t len = size_t(bytes[2]) << 8 | bytes[3];
    if (f->body.size() != len - 8) __builtin_trap();
    if (f->machineType != bytes[4] || f->first != bytes[5] || f->second != bytes[6]) __builtin_trap();
    if (auto d = robot::ParseDiscoveryReply(*f); d && f->body.size() < 5) __builtin_trap();
    if (auto h = robot::ParseHeartbeatReply(*f)) {
        if (f->body.size() < 8) __builtin_trap();
        auto text = DottedText(h->stm32.data());
        if (DottedBytes(text) != h->stm32) __builtin_trap();
    }
    // A frame built from what was read reads back the same.
    auto again = ParseRobotFrame(BuildRobotFrame(f->machineType, f->first, f->second, 0, f->body));
    if (!again || again->body != f->body || again->first != f->first || again->second != f->second) __builtin_trap();
}

}  // namespace

// Input: a cut step (1 byte), then the bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    size_t step = size_t(data[0] % 16) + 1;
    std::vector<uint8_t> bytes(data + 1, data + size);
    CheckFrame(bytes, false);

    auto checked = [](const std::vector<uint8_t>& f) {
        if (f.size() < 12 || f[0] != 0xAA || f[1] != 0x55) __builtin_trap();
        uint8_t sum = 0;
        for (size_t i = 0; i + 1 < f.size(); ++i) sum = uint8_t(sum + f[i]);
        if (sum != f.back()) __builtin_trap();
        CheckFrame(f, true);
    };
    RobotFrameSplitter whole, cut;
    for (const auto& f : whole.Push(bytes.data(), bytes.size())) checked(f);
    RobotFrameReader plainWhole(RobotFrameReader::MAX_LENGTH, false), plainCut(RobotFrameReader::MAX_LENGTH, false);
    plainWhole.Append(bytes);
    std::vector<std::vector<uint8_t>> frames, pieces;
    while (auto f = plainWhole.Next()) frames.push_back(std::move(*f));
    for (size_t pos = 0; pos < bytes.size(); pos += step) {
        size_t n = std::min(step, bytes.size() - pos);
        for (const auto& f : cut.Push(bytes.data() + pos, n)) checked(f);
        plainCut.Append(bytes.data() + pos, n);
        while (auto f = plainCut.Next()) pieces.push_back(std::move(*f));
    }
    if (pieces != frames) __builtin_trap();
    for (const auto& f : frames) checked(f);

    std::string text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    auto four = DottedBytes(text);
    if (DottedBytes(DottedText(four.data())) != four) __builtin_trap();
    return 0;
}
