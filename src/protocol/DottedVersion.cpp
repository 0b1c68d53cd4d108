/*
 * Converts dotted text to bytes and back. ToBytes cuts the text at each dot and makes one byte of
 * every piece; a piece that cannot be read is logged and becomes 0, so the pieces after it keep
 * their positions. ToFourBytes builds on this for fixed-width fields.
 */
#include "protocol/DottedVersion.h"

#include "platform/engine/core/Console.h"
#include "shell/NumberText.h"

namespace protocol {
namespace {

uint8_t ParsePart(std::string_view part) {
    shell::NumberText::Error error = shell::NumberText::Error::None;
    if (auto v = shell::NumberText::ReadInteger<uint8_t>(part, &error)) return *v;
    const char* reason = error == shell::NumberText::Error::OutOfRange ? "Value was outside 0 to 255."
                                                                      : "Input string was not a number.";
    engine::Console::Info("try to parse " + std::string(part) + " to Byte fail." + reason);
    return 0;
}

}  // namespace

Bytes DottedVersion::ToBytes(std::string_view text) {
    Bytes out;
    if (text.empty()) return out;
    size_t start = 0;
    // The piece after the last dot is handled too, so "1." gives two pieces, the second one empty.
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
    // "1.2" becomes 1, 2, 0, 0, and "1.2.3.4.5" loses its 5.
    b.resize(4, 0);
    return b;
}

std::string DottedVersion::ToText(const Bytes& bytes) {
    std::string s;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i) s += '.';
        s += shell::NumberText::IntText(bytes[i]);
    }
    return s;
}

}  // namespace protocol
