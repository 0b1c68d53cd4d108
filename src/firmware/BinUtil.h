#pragma once
// BinUtil: decodes a motion file in the controller's "bin" format: a 112-byte header
// (AA 57 or AA 58, then flags: bit 0 = frames carry servo angles), then frames
// AA 55, length L (little-endian), L - 1 bytes from the model byte on, and a checksum (sum of
// the frame's other bytes, modulo 256). With flag bit 0 each frame gives the 2 x steerEngineCount
// angle bytes starting at its offset 11. Errors are logged and end decoding; what was decoded
// so far is returned.
#include <cstdint>
#include <vector>

namespace firmware {

class BinUtil {
public:
    static constexpr int ANGLE_BYTE_COUNT = 2;  // bytes per servo angle

    static std::vector<std::vector<uint8_t>> DecodeBinFile(const std::vector<uint8_t>& bytes, int machineType,
                                                           int steerEngineCount);
};

}  // namespace firmware
