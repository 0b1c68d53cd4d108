/*
 * Runs the same byte strings through length, conversion, validity and repair, to hold them to one
 * reading of bad input. If they disagreed, a length counted on the raw bytes would not fit the
 * converted text.
 */
#include <gtest/gtest.h>

#include "platform/engine/core/Utf8.h"

namespace {

using engine::Utf16Length;

struct Case {
    const char* name;
    std::string bytes;
    size_t units;      // UTF-16 code units
    bool valid;
    std::string sanitized;
};

// The replacement character is three bytes in UTF-8 but one unit in UTF-16.
const std::string R = "\xEF\xBF\xBD";  // U+FFFD

// Every byte that belongs to no valid sequence becomes one replacement and counts as one unit: "x"
// with two bytes of a cut sequence gives 3. A valid four-byte character gives 2.
TEST(Utf8, OneRuleForLengthValidityAndRepair) {
    // The stray continuation literal is written in two pieces because b is a hex digit and would
    // otherwise join the escape.
    const Case cases[] = {
        {"ascii", "abc", 3, true, "abc"},
        {"two byte", "\xC3\xA9", 1, true, "\xC3\xA9"},
        {"cjk", "\xE4\xB8\xAD\xE6\x96\x87", 2, true, "\xE4\xB8\xAD\xE6\x96\x87"},
        {"astral is a surrogate pair", "\xF0\x9F\x98\x80", 2, true, "\xF0\x9F\x98\x80"},
        {"stray continuation", "a\x80" "b", 3, false, "a" + R + "b"},
        {"overlong slash", "\xC0\xAF", 2, false, R + R},
        {"encoded surrogate", "\xED\xA0\x80", 3, false, R + R + R},
        {"past U+10FFFF", "\xF4\x90\x80\x80", 4, false, R + R + R + R},
        {"cut at the end", "x\xE4\xB8", 3, false, "x" + R + R},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Utf16Length(c.bytes), c.units);
        EXPECT_EQ(engine::Utf8ToUtf16(c.bytes).size(), c.units);
        EXPECT_EQ(Utf16Length(engine::Utf8ToUtf32(c.bytes)), c.units);
        EXPECT_EQ(engine::Utf8IsValid(c.bytes), c.valid);
        const std::string fixed = engine::Utf8Sanitize(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size());
        EXPECT_EQ(fixed, c.sanitized);
        EXPECT_EQ(engine::Utf32ToUtf8(engine::Utf8ToUtf32(c.bytes)), c.sanitized);
    }
}

TEST(Utf8, SurrogatePairAndAsciiFallback) {
    EXPECT_EQ(engine::Utf8ToUtf16("\xF0\x9F\x98\x80"), (std::u16string{char16_t(0xD83D), char16_t(0xDE00)}));
    // One question mark per character, not per byte: the two-byte and the four-byte character give
    // one each, and so does the invalid byte.
    EXPECT_EQ(engine::Utf8ToAscii("a\xC3\xA9\xF0\x9F\x98\x80z\xFF"), "a??z?");
    // Surrogates and values past 0x10FFFF are no characters, so encoding them yields the
    // replacement.
    EXPECT_EQ(engine::Utf8Encode(0xD800), R);
    EXPECT_EQ(engine::Utf8Encode(0x110000), R);
    EXPECT_EQ(engine::Utf8Encode(0x4E2D), "\xE4\xB8\xAD");
}

}  // namespace
