/*
 * Turns a hex colour string into float channels; out is written only after every digit has passed,
 * so a failed parse leaves it untouched.
 */
#include "platform/engine/core/Geometry.h"

#include <cstring>

namespace engine {

bool Color::Parse(const char* text, Color& out) {
    if (!text || text[0] != '#') return false;
    size_t n = std::strlen(text + 1);
    if (n != 6 && n != 8) return false;
    // Alpha starts at 255, so "#FF8000" is opaque: 255, 128, 0, 255 becomes about (1, 0.502, 0,
    // 1).
    unsigned v[4] = {0, 0, 0, 255};
    for (size_t i = 0; i < n / 2; ++i) {
        unsigned byte = 0;
        for (int k = 0; k < 2; ++k) {
            char ch = text[1 + i * 2 + k];
            unsigned d;
            if (ch >= '0' && ch <= '9') d = ch - '0';
            else if (ch >= 'a' && ch <= 'f') d = ch - 'a' + 10;
            else if (ch >= 'A' && ch <= 'F') d = ch - 'A' + 10;
            else return false;
            byte = byte * 16 + d;
        }
        v[i] = byte;
    }
    out = Color(v[0] / 255.f, v[1] / 255.f, v[2] / 255.f, v[3] / 255.f);
    return true;
}

}  // namespace engine
