/*
 * Validates and converts UTF-8 text, with NextCodePoint as the single judge of what a valid
 * sequence is. The three scanning functions walk the input with it and step one byte past anything
 * invalid, so each loop ends and picks up again at the next possible lead byte. Encode goes the
 * other way, from a code point to bytes.
 */
#include "protocol/Utf8.h"

namespace protocol::utf8 {
namespace {

// Length of the valid sequence at data[i], or 0 when it is invalid; cp receives the code point.
size_t NextCodePoint(const uint8_t* d, size_t n, size_t i, char32_t& cp) {
    uint8_t b = d[i];
    if (b < 0x80) {
        cp = b;
        return 1;
    }
    size_t len;
    char32_t min;
    if ((b & 0xE0) == 0xC0) {
        len = 2; cp = b & 0x1F; min = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
        len = 3; cp = b & 0x0F; min = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
        len = 4; cp = b & 0x07; min = 0x10000;
    } else {
        return 0;
    }
    // Checked before the continuation bytes are read, so a sequence cut off at the end never reads
    // past n.
    if (i + len > n) return 0;
    for (size_t k = 1; k < len; ++k) {
        if ((d[i + k] & 0xC0) != 0x80) return 0;
        // Each continuation byte adds 6 bits: E2 82 AC starts at 2, becomes 0x82, then 0x20AC.
        cp = (cp << 6) | (d[i + k] & 0x3F);
    }
    // The minimum rejects overlong forms: C0 80 yields 0, below 0x80. Surrogates and values above
    // 0x10FFFF are refused too.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

}  // namespace

std::string Encode(char32_t cp) {
    std::string out;
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
}

std::string Decode(const uint8_t* data, size_t size) {
    std::string out;
    out.reserve(size);
    for (size_t i = 0; i < size;) {
        char32_t cp = 0;
        size_t len = NextCodePoint(data, size, i, cp);
        if (len == 0) {
            out += "\xEF\xBF\xBD";
            // Skips one byte only, so a valid character right after a broken lead byte is kept.
            ++i;
        } else {
            out.append(reinterpret_cast<const char*>(data + i), len);
            i += len;
        }
    }
    return out;
}

std::string ToAscii(std::string_view text) {
    const auto* d = reinterpret_cast<const uint8_t*>(text.data());
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        size_t len = NextCodePoint(d, text.size(), i, cp);
        if (len == 1) {
            out += static_cast<char>(cp);
        } else {
            out += '?';
        }
        i += len == 0 ? 1 : len;
    }
    return out;
}

size_t Utf16Length(std::string_view text) {
    const auto* d = reinterpret_cast<const uint8_t*>(text.data());
    size_t units = 0;
    for (size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        size_t len = NextCodePoint(d, text.size(), i, cp);
        // Four-byte sequences lie above U+FFFF and need a surrogate pair.
        units += (len == 4) ? 2 : 1;
        i += len == 0 ? 1 : len;
    }
    return units;
}

}  // namespace protocol::utf8
