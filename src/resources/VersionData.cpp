/*
 * Reads dotted version text into a list of bytes, compares two such lists and writes a list back
 * as text. Parsing does not fail as a whole, so the number of fields equals the number of dots
 * plus one, even for empty text.
 */
#include "resources/VersionData.h"

#include "shell/DebugUtil.h"
#include "shell/NumberText.h"

namespace resources {

// On failure `out` is left untouched; on success `error` is.
bool VersionData::TryParseByte(const std::string& text, uint8_t& out, std::string& error) {
    shell::NumberText::Error why = shell::NumberText::Error::None;
    const std::optional<uint8_t> v = shell::NumberText::ReadInteger<uint8_t>(text, &why);
    if (v) {
        out = *v;
        return true;
    }
    error = why == shell::NumberText::Error::OutOfRange ? "Value was either too large or too small for an unsigned byte."
                                                         : "Input string was not in a correct format.";
    return false;
}

// "1.x.3" gives {1, 0, 3}: the bad field is logged and keeps its place, so later fields do not
// shift.
VersionData::VersionData(const std::string& dotted) {
    size_t pos = 0;
    while (true) {
        size_t dot = dotted.find('.', pos);
        std::string field = dotted.substr(pos, dot == std::string::npos ? std::string::npos : dot - pos);
        uint8_t v = 0;
        std::string err;
        if (!TryParseByte(field, v, err)) {
            shell::DebugUtil::MyLog("try to parse " + field + " to " + "Byte" + " fail." + err);
            v = 0;
        }
        versions.push_back(v);
        if (dot == std::string::npos) break;
        pos = dot + 1;
    }
}

// "1.2" against "1.2.3" is false here and in IsLessThen, so two false answers do not prove
// equality.
bool VersionData::IsGreatThen(const VersionData& target) const {
    if (versions.size() != target.versions.size()) return false;
    for (size_t i = 0; i < versions.size(); ++i)
        if (versions[i] > target.versions[i]) return true;
    return false;
}

bool VersionData::IsLessThen(const VersionData& target) const {
    if (versions.size() != target.versions.size()) return false;
    for (size_t i = 0; i < versions.size(); ++i)
        if (versions[i] < target.versions[i]) return true;
    return false;
}

std::string VersionData::ToString() const {
    std::string s;
    for (size_t i = 0; i < versions.size(); ++i) {
        if (i) s += ".";
        // to_string widens the byte to a number; appending the byte itself would add a character.
        s += std::to_string(versions[i]);
    }
    return s;
}

}  // namespace resources
