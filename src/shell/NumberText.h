#pragma once
// Numbers read and written as text: one rule for blocks, projects, logs, versions and settings.
//   ReadInteger  "reads as an integer": optional surrounding white space, at most one sign ("+"
//                or "-"; an unsigned type takes no "-"), decimal digits, within the type's range
//                ("12", " -40 ", "+3"; not "1.5", "1e3", "", "+-1", "99999999999" for 32 bits).
//   ReadFloat    "reads as a decimal number": optional surrounding white space, an optional sign,
//                a decimal or exponent form ("2.5", "-0.25", "1e3", ".5"); infinities and NaN
//                are not numbers here.
//   FloatText    the decimal text form: shortest text that reads back as the same value
//                ("0.5", "2.5", "1", "-0.25").
#include <charconv>
#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace shell {

class NumberText {
public:
    enum class Error { None, NotANumber, OutOfRange };

    template <std::integral T>
    static std::optional<T> ReadInteger(std::string_view text, Error* error = nullptr) {
        const std::string_view s = Digits(text);
        T v = 0;
        auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
        Error e = Error::None;
        if (s.empty() || ec == std::errc::invalid_argument || end != s.data() + s.size()) e = Error::NotANumber;
        else if (ec == std::errc::result_out_of_range) e = Error::OutOfRange;
        if (error) *error = e;
        if (e != Error::None) return std::nullopt;
        return v;
    }
    static std::optional<int32_t> ReadInt(std::string_view text) { return ReadInteger<int32_t>(text); }
    static std::optional<float> ReadFloat(std::string_view text);
    static std::optional<double> ReadDouble(std::string_view text);

    static std::string IntText(int64_t value) { return std::to_string(value); }
    static std::string FloatText(float value);
    static std::string DoubleText(double value);

private:
    // The text without surrounding white space and without a leading "+" (empty when the "+" is
    // followed by another sign, so "+-1" does not read).
    static std::string_view Digits(std::string_view text);
};

}  // namespace shell
