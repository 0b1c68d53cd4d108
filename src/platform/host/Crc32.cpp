/*
 * Computes the checksum four bytes at a time from tables built on first use, then finishes the
 * tail byte by byte.
 */
#include "platform/host/Crc32.h"

#include <array>

namespace hostactivity {

namespace {

// Slicing-by-4 tables: four bytes per step.
struct Tables {
    std::array<std::array<uint32_t, 256>, 4> t{};
    Tables() {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[0][i] = c;
        }
        // t[k][i] is the effect of byte i followed by k zero bytes.
        for (uint32_t i = 0; i < 256; ++i)
            for (int k = 1; k < 4; ++k) t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
    }
};

const Tables& T() {
    static const Tables tables;
    return tables;
}

}  // namespace

uint32_t Crc32::Update(uint32_t crc, const uint8_t* p, size_t n) {
    const auto& t = T().t;
    // Undoes the previous call's final complement; 0 becomes the FFFFFFFF start.
    uint32_t c = ~crc;
    while (n >= 4) {
        // Assembled by shifts, so neither alignment nor the machine's byte order matters.
        c ^= uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
        c = t[3][c & 0xFF] ^ t[2][(c >> 8) & 0xFF] ^ t[1][(c >> 16) & 0xFF] ^ t[0][c >> 24];
        p += 4;
        n -= 4;
    }
    while (n--) c = t[0][(c ^ *p++) & 0xFF] ^ (c >> 8);
    return ~c;
}

}  // namespace hostactivity
