/*
 * Converts between UTF-8, UTF-16 and UTF-32 and checks or repairs UTF-8. Everything that reads
 * UTF-8 goes through ForEachCodePoint, which relies on NextCodePoint to validate each sequence, so
 * all of these functions agree on what is invalid. Bad input never stops a conversion: it turns
 * into replacement characters. In the other direction, AppendUtf8 does the encoding for both
 * Utf32ToUtf8 and Utf8Encode.
 */
#include "platform/engine/core/Utf8.h"

namespace engine {
namespace {

// Length of the valid sequence at d[i], or 0 when it is invalid; cp receives the code point.
size_t NextCodePoint(const uint8_t* d, size_t n, size_t i, char32_t& cp) {
    // The lead byte gives the length and the top bits, and each continuation byte adds six more:
    // E2 82 AC goes 0x2, 0x82, 0x20AC. min is the smallest value that needs that length.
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
    // A sequence cut off by the end of the text is invalid; this also keeps the reads below in
    // bounds.
    if (i + len > n) return 0;
    for (size_t k = 1; k < len; ++k) {
        if ((d[i + k] & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (d[i + k] & 0x3F);
    }
    // Refuses overlong forms, values past the Unicode range and surrogates. C0 80 decodes to 0,
    // below min 0x80, so it is not accepted as a NUL.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

// Calls f(cp, bytes, len) for each code point of the text; an invalid byte comes as U+FFFD, len 0.
template <typename F>
void ForEachCodePoint(std::string_view text, F&& f) {
    const auto* d = reinterpret_cast<const uint8_t*>(text.data());
    for (size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        size_t len = NextCodePoint(d, text.size(), i, cp);
        if (len == 0) cp = 0xFFFD;
        f(cp, d + i, len);
        // An invalid sequence costs one byte, so decoding resumes at the very next one: a trailing
        // E2 82 is reported twice. The step is never 0, so the loop ends.
        i += len == 0 ? 1 : len;
    }
}

void AppendUtf8(std::string& out, char32_t cp) {
    // Surrogates and out-of-range values have no UTF-8 form, so the output stays valid for any
    // input.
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
}

}  // namespace

std::u32string Utf8ToUtf32(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    ForEachCodePoint(text, [&](char32_t cp, const uint8_t*, size_t) { out.push_back(cp); });
    return out;
}

std::string Utf32ToUtf8(std::u32string_view chars) {
    std::string out;
    out.reserve(chars.size());
    for (char32_t cp : chars) AppendUtf8(out, cp);
    return out;
}

std::u16string Utf8ToUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    ForEachCodePoint(text, [&](char32_t cp, const uint8_t*, size_t) {
        if (cp < 0x10000) {
            out.push_back(static_cast<char16_t>(cp));
        } else {
            // Above 0xFFFF a surrogate pair is needed: U+1F600 leaves v = 0xF600, whose upper bits
            // 0x3D give D83D and lower ten bits 0x200 give DE00.
            const char32_t v = cp - 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
        }
    });
    return out;
}

size_t Utf16Length(std::string_view text) {
    size_t units = 0;
    // Matches the size of Utf8ToUtf16's result without building the string; an invalid byte counts
    // as one unit.
    ForEachCodePoint(text, [&](char32_t cp, const uint8_t*, size_t) { units += cp >= 0x10000 ? 2 : 1; });
    return units;
}

size_t Utf16Length(std::u32string_view chars) {
    size_t units = 0;
    for (char32_t cp : chars) units += cp >= 0x10000 ? 2 : 1;
    return units;
}

std::string Utf8Encode(char32_t cp) {
    std::string out;
    AppendUtf8(out, cp);
    return out;
}

bool Utf8IsValid(std::string_view text) {
    bool valid = true;
    // The test is on len, not on cp, because a properly encoded U+FFFD in the text is valid.
    ForEachCodePoint(text, [&](char32_t, const uint8_t*, size_t len) { valid = valid && len != 0; });
    return valid;
}

std::string Utf8Sanitize(const uint8_t* data, size_t size) {
    std::string out;
    out.reserve(size);
    ForEachCodePoint(std::string_view(reinterpret_cast<const char*>(data), size),
                     [&](char32_t, const uint8_t* bytes, size_t len) {
                         // These three bytes are U+FFFD in UTF-8. Valid sequences are copied byte
                         // for byte, so valid text comes out unchanged.
                         if (len == 0) out += "\xEF\xBF\xBD";
                         else out.append(reinterpret_cast<const char*>(bytes), len);
                     });
    return out;
}

std::string Utf8ToAscii(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    ForEachCodePoint(text, [&](char32_t cp, const uint8_t*, size_t len) {
        // Only ASCII has length 1. A longer sequence gives a single '?' whatever its length, and
        // so does each invalid byte.
        out += len == 1 ? static_cast<char>(cp) : '?';
    });
    return out;
}

}  // namespace engine
