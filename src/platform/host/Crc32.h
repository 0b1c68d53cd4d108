#pragma once
// CRC-32 (IEEE 802.3: reflected polynomial EDB88320, initial FFFFFFFF, final complement), the
// checksum of the file transfer. The shell has the same checksum for the app; this layer sits
// below it. Update() continues a running value: Update(Update(0, a), b) == Of(a + b).
#include <cstddef>
#include <cstdint>

namespace hostactivity {

class Crc32 {
public:
    static uint32_t Of(const uint8_t* data, size_t size) { return Update(0, data, size); }
    static uint32_t Update(uint32_t crc, const uint8_t* data, size_t size);
};

}  // namespace hostactivity
