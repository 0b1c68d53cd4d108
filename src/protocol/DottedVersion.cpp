#include "protocol/DottedVersion.h"

#include "platform/engine/core/Console.h"

namespace protocol {
namespace {

uint8_t ParsePart(std::string_view part) {
    std::string_view digits = part;
    while (!digits.empty() && digits.front() == ' ') digits.remove_prefix(1);
    while (!digits.empty() && digits.back() == ' ') digits.remove_suffix(1);
    const char* reason = nullptr;
    unsigned value = 0;
    if (digits.empty()) {
        reason = "Input string was not a number.";
    } else {
        for (char c : digits) {
            if (c < '0' || c > '9') {
                reason = "Input string was not a number.";
                break;
            }
            value = value * 10 + static_cast<unsigned>(c - '0');
            if (value > 255) {
                reason = "Value was outside 0 to 255.";
                break;
            }
        }
    }
    if (reason) {
        engine::Console::Info("try to parse " + std::string(part) + " to Byte fail." + reason);
        return 0;
    }
    return static_cast<uint8_t>(value);
}

}  // namespace

Bytes DottedVersion::ToBytes(std::string_view text) {
    Bytes out;
    if (text.empty()) return out;
    size_t start = 0;
    for (;;) {
        size_t dot = text.find('.', start);
        out.push_back(ParsePart(text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start)));
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    return out;
}

Bytes DottedVersion::ToFourBytes(std::string_view text) {
    Bytes b = ToBytes(text);
    b.resize(4, 0);
    return b;
}

std::string DottedVersion::ToText(const Bytes& bytes) {
    std::string s;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i) s += '.';
        s += std::to_string(bytes[i]);
    }
    return s;
}

}  // namespace protocol
