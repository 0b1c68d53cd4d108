#pragma once
// ByteExpand: the hexadecimal dump used in every robot-traffic log line: each byte as two
// uppercase hex digits, joined by "," ("AA,55,07"); empty for no bytes.
#include <cstdint>
#include <span>
#include <string>

namespace shell {

class ByteExpand {
public:
    static std::string ToCustomString(std::span<const uint8_t> bytes);
};

}  // namespace shell
