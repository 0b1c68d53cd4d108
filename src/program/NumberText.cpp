/*
 * Parses trimmed text strictly: either the whole of it is one number or the answer is empty.
 */
#include "program/NumberText.h"

#include <charconv>
#include <cmath>

#include "shell/DebugUtil.h"

namespace program {

namespace {
std::string_view Trim(std::string_view s) {
    const char* ws = " \t\r\n";
    const size_t a = s.find_first_not_of(ws);
    if (a == std::string_view::npos) return {};
    const size_t b = s.find_last_not_of(ws);
    return s.substr(a, b - a + 1);
}
}  // namespace

std::optional<int32_t> NumberText::ReadInt(std::string_view text) {
    std::string_view s = Trim(text);
    // std::from_chars does not accept a leading plus sign, so it is dropped here.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    int32_t v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // Parsing stops at the first foreign character, so "12abc" gives 12 with end short of the text
    // and is refused. A value beyond 32 bits sets ec.
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

std::optional<float> NumberText::ReadFloat(std::string_view text) {
    std::string_view s = Trim(text);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    // std::from_chars would also read words such as "inf" and "nan"; the character check turns
    // them away first.
    for (char c : s)
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == 'e' || c == 'E' || c == '+')) return std::nullopt;
    float v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::string NumberText::FloatText(float value) { return shell::DebugUtil::ToText(shell::FormatArg(value)); }

}  // namespace program
