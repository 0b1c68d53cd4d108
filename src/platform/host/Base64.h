#pragma once
// Base64 (RFC 4648 standard alphabet, "=" padding): how the host hands robot data to the app as
// one text argument. Decode is strict: a length that is not a multiple of 4, a character outside
// the alphabet, or misplaced padding gives none.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hostactivity {

class Base64 {
public:
    static std::string Encode(const uint8_t* data, size_t size);
    static std::string Encode(const std::vector<uint8_t>& data) { return Encode(data.data(), data.size()); }
    static std::optional<std::vector<uint8_t>> Decode(std::string_view text);
};

}  // namespace hostactivity
