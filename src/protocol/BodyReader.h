#pragma once
// BodyReader: bounded big-endian reads of a received message body. A read outside the body
// gives 0 (or fewer bytes), never memory beyond it; callers check Has() first as the replies'
// length rules require.
#include <cstddef>
#include <cstdint>
#include <string>

#include "protocol/Bytes.h"
#include "platform/engine/core/Utf8.h"

namespace protocol {

class BodyReader {
public:
    explicit BodyReader(const Bytes& body) : _b(body) {}

    size_t Size() const { return _b.size(); }
    bool Has(size_t n) const { return _b.size() >= n; }
    uint8_t U8(size_t off) const { return off < _b.size() ? _b[off] : 0; }
    int U16(size_t off) const { return (U8(off) << 8) | U8(off + 1); }
    int32_t I32(size_t off) const {
        return static_cast<int32_t>((uint32_t(U8(off)) << 24) | (uint32_t(U8(off + 1)) << 16) |
                                    (uint32_t(U8(off + 2)) << 8) | uint32_t(U8(off + 3)));
    }
    Bytes Slice(size_t off, size_t n) const {
        if (off >= _b.size()) return {};
        if (n > _b.size() - off) n = _b.size() - off;
        return Bytes(_b.begin() + static_cast<std::ptrdiff_t>(off), _b.begin() + static_cast<std::ptrdiff_t>(off + n));
    }
    // UTF-8 text of n bytes at off, taken whole (padding included; invalid bytes become U+FFFD).
    std::string Text(size_t off, size_t n) const {
        Bytes s = Slice(off, n);
        return engine::Utf8Sanitize(s.data(), s.size());
    }

private:
    const Bytes& _b;
};

}  // namespace protocol
