#pragma once
// CRCUtil: CRC-32 of IEEE 802.3 (reflected polynomial EDB88320, initial FFFFFFFF, final
// complement) with a 256-entry table built once. "123456789" gives CBF43926; no bytes give 0.
#include <cstdint>
#include <span>

namespace shell {

class CRCUtil {
public:
    static uint32_t GetCRCValue(std::span<const uint8_t> bytes);
};

}  // namespace shell
