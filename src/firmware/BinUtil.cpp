/*
 * Splits a byte buffer into checksummed frames and collects the servo angle bytes of each. One
 * loop walks the frames from offset 112, checking marker, length and checksum before anything is
 * copied, and the first broken frame ends the walk with the earlier results kept.
 */
#include "firmware/BinUtil.h"

#include "shell/DebugUtil.h"

namespace firmware {

using shell::DebugUtil;

std::vector<std::vector<uint8_t>> BinUtil::DecodeBinFile(const std::vector<uint8_t>& b, int machineType,
                                                         int steerEngineCount) {
    std::vector<std::vector<uint8_t>> out;
    const size_t size = b.size();
    if (size < 2 || b[0] != 0xAA || (b[1] != 0x57 && b[1] != 0x58)) {
        DebugUtil::MyLogError("bin文件头错误");
        return out;
    }
    // 117 is the 112-byte header plus the five bytes up to the first frame's model byte, so the
    // reads up to b[pos + 4] stay inside the buffer.
    if (size < 117) return out;
    const bool angles = (b[2] & 1) != 0;
    const size_t angleBytes = size_t(steerEngineCount > 0 ? steerEngineCount : 0) * ANGLE_BYTE_COUNT;

    size_t pos = 112;
    for (;;) {
        if (b[pos] != 0xAA || b[pos + 1] != 0x55) {
            DebugUtil::MyLogError("帧头错误");
            return out;
        }
        size_t len = size_t(b[pos + 2]) + 256 * size_t(b[pos + 3]);
        if (pos + len + 4 > size) {
            DebugUtil::MyLogError("最后一帧损坏");
            return out;
        }
        uint8_t sum = 0;
        for (size_t i = pos; i <= pos + len + 2; ++i) sum = uint8_t(sum + b[i]);
        if (sum != b[pos + len + 3]) {
            DebugUtil::MyLogError("校验和错误");
            return out;
        }
        // A model mismatch is only logged; unlike the other errors it does not end decoding.
        if (len >= 1 && b[pos + 4] != uint8_t(machineType))
            DebugUtil::MyLogError("机器人型号错误 mFileBuff[4] = {0}", int(b[pos + 4]));
        if (angles) {
            // The angles must lie inside the frame (before its checksum byte).
            if (pos + 11 + angleBytes > pos + len + 3) {
                DebugUtil::MyLogError("bin frame at {0} too short for {1} servo angles", pos, steerEngineCount);
                return out;
            }
            out.emplace_back(b.begin() + long(pos + 11), b.begin() + long(pos + 11 + angleBytes));
        }
        // Goes on only if the next frame's first five bytes exist, which keeps the index reads at
        // the top of the loop in range.
        if (pos + len + 8 >= size) return out;
        pos += len + 4;
    }
}

}  // namespace firmware
