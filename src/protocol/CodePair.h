#pragma once
// A message code pair (first code, second code), the registry's key.
#include <cstdint>
#include <functional>

namespace protocol {

struct CodePair {
    uint8_t first = 0;
    uint8_t second = 0;

    friend bool operator==(CodePair a, CodePair b) { return a.first == b.first && a.second == b.second; }
    friend bool operator!=(CodePair a, CodePair b) { return !(a == b); }
    friend bool operator<(CodePair a, CodePair b) {
        return a.first != b.first ? a.first < b.first : a.second < b.second;
    }
};

}  // namespace protocol

template <>
struct std::hash<protocol::CodePair> {
    size_t operator()(protocol::CodePair p) const noexcept { return (size_t(p.first) << 8) | p.second; }
};
