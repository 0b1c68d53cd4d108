#pragma once
// Numbers typed into blocks and kept in projects as text.
//   ReadInt    "reads as an integer": optional surrounding spaces, an optional sign, decimal
//              digits, within 32 bits ("12", " -40 "; not "1.5", "1e3", "", "99999999999").
//   ReadFloat  "reads as a decimal number": optional surrounding spaces, a decimal or exponent
//              form ("2.5", "-0.25", "1e3", ".5"); infinities and NaN are not numbers here.
//   FloatText  the decimal text form: shortest text that reads back as the same float ("0.5", "1").
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace program {

class NumberText {
public:
    static std::optional<int32_t> ReadInt(std::string_view text);
    static std::optional<float> ReadFloat(std::string_view text);
    static std::string FloatText(float value);
    static std::string IntText(int32_t value) { return std::to_string(value); }
};

}  // namespace program
