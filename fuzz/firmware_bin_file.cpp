// links: botblocks_firmware
// Motion files come from the device's storage and the update server: any bytes, for any machine
// type and servo count, must decode without reading past them. Every decoded frame holds exactly
// two bytes per servo, copied from the file.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "firmware/BinUtil.h"
#include "platform/engine/core/Console.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Console::SetEnabled(false);
    return 0;
}

// Input: machine type (1 byte), servo count (1 byte, signed), then the file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    int machineType = data[0];
    int servos = int8_t(data[1]);
    std::vector<uint8_t> file(data + 2, data + size);
    auto frames = firmware::BinUtil::DecodeBinFile(file, machineType, servos);
    size_t each = size_t(std::max(servos, 0)) * firmware::BinUtil::ANGLE_BYTE_COUNT;
    if (!frames.empty() && (file.size() < 112 || (file[2] & 1) == 0)) __builtin_trap();
    for (const auto& f : frames) {
        if (f.size() != each) __builtin_trap();
        if (each && std::search(file.begin() + 112, file.end(), f.begin(), f.end()) == file.end()) __builtin_trap();
    }
    return 0;
}
