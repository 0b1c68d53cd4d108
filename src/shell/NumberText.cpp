/*
 * Turns decimal text into floats and doubles and back. Digits trims the text and drops a leading
 * plus sign, which std::from_chars does not accept; ReadReal then requires the whole remainder to
 * be one finite number. ReadInteger in the header goes through the same Digits.
 */
#include "shell/NumberText.h"

#include <fmt/format.h>

#include <cmath>

namespace shell {
namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

template <typename T>
std::optional<T> ReadReal(std::string_view s) {
    if (s.empty()) return std::nullopt;
    // from_chars would also take "inf", "nan" and hexadecimal digits after "0x": only decimal forms here.
    for (char c : s)
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == 'e' || c == 'E' || c == '+')) return std::nullopt;
    T v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The end check refuses leftovers, such as the second point in "1.2.3"; a value too large for
    // T, such as "1e999", comes back as an error code.
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

}  // namespace

std::string_view NumberText::Digits(std::string_view s) {
    while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
    if (!s.empty() && s.front() == '+') {
        s.remove_prefix(1);
        // Once the plus is gone, from_chars would take the rest of "+-1" as -1, so a second sign
        // empties the text instead.
        if (!s.empty() && (s.front() == '+' || s.front() == '-')) return {};
    }
    return s;
}

std::optional<float> NumberText::ReadFloat(std::string_view text) { return ReadReal<float>(Digits(text)); }

std::optional<double> NumberText::ReadDouble(std::string_view text) { return ReadReal<double>(Digits(text)); }

std::string NumberText::FloatText(float value) { return fmt::format("{}", value); }

std::string NumberText::DoubleText(double value) { return fmt::format("{}", value); }

}  // namespace shell
