#pragma once
// VersionData: a dotted version ("1.2.3"), each field 0..255.
#include <cstdint>
#include <string>
#include <vector>

namespace resources {

class VersionData {
public:
    std::vector<uint8_t> versions;

    VersionData() = default;
    // A field that does not read as a byte logs why and counts as 0.
    explicit VersionData(const std::string& dotted);

    // False when the field counts differ; else true when any field is greater than the target's.
    bool IsGreatThen(const VersionData& target) const;
    // The same with "smaller".
    bool IsLessThen(const VersionData& target) const;
    std::string ToString() const;

    // Reads a decimal byte the way the version files need it ("7", " 7 ", "+7"); the error
    // message when it does not.
    static bool TryParseByte(const std::string& text, uint8_t& out, std::string& error);
};

}  // namespace resources
