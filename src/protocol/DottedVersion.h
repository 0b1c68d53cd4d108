#pragma once
// Dotted texts ("1.2.3.4", also IPv4 addresses) as one byte per part, in text order.
// Each part is a decimal number 0 to 255; a part that does not parse gives 0 and the console
// line "try to parse <part> to Byte fail.<reason>". An empty text gives no bytes.
#include <string>
#include <string_view>

#include "protocol/Bytes.h"

namespace protocol {

class DottedVersion {
public:
    static Bytes ToBytes(std::string_view text);
    // Exactly four bytes for the fixed-size fields of a body: missing parts are 00, extra parts
    // are dropped (a body's field offsets never move).
    static Bytes ToFourBytes(std::string_view text);
    // "1.2.3.4" from bytes.
    static std::string ToText(const Bytes& bytes);
};

}  // namespace protocol
