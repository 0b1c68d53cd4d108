/*
 * Converts between byte vectors and spaced hex text, so that the tests can state and compare
 * message bodies readably.
 */
#pragma once
// "AA 55 00 08" <-> bytes, for the protocol tests.
#include <cstdio>
#include <sstream>
#include <string>

#include "protocol/Bytes.h"

namespace bbtest {

// A token that is not hex makes std::stoul throw.
inline protocol::Bytes Hex(const std::string& text) {
    protocol::Bytes out;
    std::istringstream in(text);
    std::string tok;
    while (in >> tok) out.push_back(static_cast<uint8_t>(std::stoul(tok, nullptr, 16)));
    return out;
}

inline std::string HexText(const protocol::Bytes& b) {
    std::string s;
    // Two digits and the terminator need three bytes.
    char buf[4];
    for (size_t i = 0; i < b.size(); ++i) {
        std::snprintf(buf, sizeof buf, "%02X", b[i]);
        if (i) s += ' ';
        s += buf;
    }
    return s;
}

}  // namespace bbtest
