#pragma once
// Byte arrays for robot frames and message bodies. A frame is immutable once built.
#include <cstdint>
#include <vector>

namespace protocol {

using Bytes = std::vector<uint8_t>;

}  // namespace protocol
