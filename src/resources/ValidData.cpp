/*
 * Turns the permission reply's JSON text into a ValidData, or into an error text. Parse reads the
 * outer object and the optional nested one, and both go through ReadCode for their number.
 * Exceptions from the JSON library end inside Parse.
 */
#include "resources/ValidData.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace resources {

namespace {
// A JSON number as an int. Integers outside int's range, fractions, and anything that is not a
// number are refused with the member named (a cast would truncate or be undefined).
bool ReadCode(const nlohmann::json& j, const char* name, int& out, std::string& error) {
    auto it = j.find("code");
    if (it == j.end() || it->is_null()) return true;
    constexpr auto lo = std::numeric_limits<int>::min();
    constexpr auto hi = std::numeric_limits<int>::max();
    // Unsigned must be tested first, because the library also reports unsigned values as integers.
    // Without the range check 4294967396 would be cut to 100, the allowing code.
    if (it->is_number_unsigned()) {
        const auto v = it->get<uint64_t>();
        if (v > static_cast<uint64_t>(hi)) {
            error = std::string(name) + " is out of range";
            return false;
        }
        out = static_cast<int>(v);
        return true;
    }
    if (it->is_number_integer()) {
        const auto v = it->get<int64_t>();
        if (v < lo || v > hi) {
            error = std::string(name) + " is out of range";
            return false;
        }
        out = static_cast<int>(v);
        return true;
    }
    if (it->is_number_float()) {
        const double d = it->get<double>();
        if (!std::isfinite(d) || d < static_cast<double>(lo) || d > static_cast<double>(hi)) {
            error = std::string(name) + " is out of range";
            return false;
        }
        // 100.0 is accepted as 100, while 100.5 is refused.
        if (std::trunc(d) != d) {
            error = std::string(name) + " is not a whole number";
            return false;
        }
        out = static_cast<int>(d);
        return true;
    }
    error = std::string(name) + " is not a number";
    return false;
}
}  // namespace

std::optional<ValidData> ValidData::Parse(const std::string& json, std::string& error) {
    try {
        auto j = nlohmann::json::parse(json);
        if (!j.is_object()) {
            error = "reply is not an object";
            return std::nullopt;
        }
        ValidData v;
        if (!ReadCode(j, "code", v.code, error)) return std::nullopt;
        if (j.contains("msg") && j["msg"].is_string()) v.msg = j["msg"].get<std::string>();
        // A "data" that is absent or not an object is no error: the member stays empty and
        // IsAllowed() is false.
        if (j.contains("data") && j["data"].is_object()) {
            Data d;
            if (!ReadCode(j["data"], "data.code", d.code, error)) return std::nullopt;
            v.data = d;
        }
        return v;
    } catch (const std::exception& e) {
        error = e.what();
        return std::nullopt;
    }
}

}  // namespace resources
