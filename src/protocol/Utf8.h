#pragma once
// Text helpers for message bodies: received text is outside input and may hold any bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace protocol::utf8 {

// The bytes decoded as UTF-8: every invalid sequence becomes U+FFFD, so the result is valid UTF-8.
std::string Decode(const uint8_t* data, size_t size);
// The text's ASCII bytes: every code point outside ASCII becomes '?' (3F).
std::string ToAscii(std::string_view text);
// Number of UTF-16 code units of a UTF-8 text (invalid bytes count one each).
size_t Utf16Length(std::string_view text);
// UTF-8 bytes of one code point (U+FFFD for a value outside Unicode).
std::string Encode(char32_t cp);

}  // namespace protocol::utf8
