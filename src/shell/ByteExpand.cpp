/*
 * Formats bytes as comma-separated hex in one pass over a string sized beforehand.
 */
#include "shell/ByteExpand.h"

namespace shell {

std::string ByteExpand::ToCustomString(std::span<const uint8_t> bytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    if (bytes.empty()) return out;
    // Three characters a byte less one comma: 3 bytes give 8. Empty input has returned already, as
    // the subtraction would wrap.
    out.resize(bytes.size() * 3 - 1);
    size_t o = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i) out[o++] = ',';
        out[o++] = kHex[bytes[i] >> 4];
        out[o++] = kHex[bytes[i] & 0x0F];
    }
    return out;
}

}  // namespace shell
