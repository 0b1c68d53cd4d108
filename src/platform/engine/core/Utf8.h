#pragma once
// The one UTF-8 / UTF-16 helper. Text is UTF-8 `std::string`; where a length counts "characters"
// it means UTF-16 code units. Text from outside may hold any bytes: every invalid sequence
// (stray or missing continuation byte, overlong form, surrogate, value past U+10FFFF) reads as
// U+FFFD, one per byte, so decoding never fails and its result is valid.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

// The text as code points (each invalid byte becomes U+FFFD).
std::u32string Utf8ToUtf32(std::string_view text);
// UTF-8 bytes of code points (U+FFFD for a value outside Unicode or a surrogate).
std::string Utf32ToUtf8(std::u32string_view chars);
// The text as UTF-16 code units (each invalid byte becomes U+FFFD).
std::u16string Utf8ToUtf16(std::string_view text);
// Number of UTF-16 code units of a UTF-8 text (invalid bytes count one each).
size_t Utf16Length(std::string_view text);
// Number of UTF-16 code units of code points (two for one past U+FFFF).
size_t Utf16Length(std::u32string_view chars);
// UTF-8 bytes of one code point (U+FFFD for a value outside Unicode or a surrogate).
std::string Utf8Encode(char32_t cp);
// True when the text is valid UTF-8 throughout.
bool Utf8IsValid(std::string_view text);
// The bytes as valid UTF-8: every invalid sequence becomes U+FFFD.
std::string Utf8Sanitize(const uint8_t* data, size_t size);
// The text's ASCII bytes: every code point outside ASCII (and every invalid byte) becomes '?'.
std::string Utf8ToAscii(std::string_view text);

}  // namespace engine
