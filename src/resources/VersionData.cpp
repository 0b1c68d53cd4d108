#include "resources/VersionData.h"

#include "shell/DebugUtil.h"

namespace resources {

bool VersionData::TryParseByte(const std::string& text, uint8_t& out, std::string& error) {
    size_t a = 0, b = text.size();
    auto ws = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; };
    while (a < b && ws(text[a])) ++a;
    while (b > a && ws(text[b - 1])) --b;
    if (a < b && text[a] == '+') ++a;
    if (a >= b) {
        error = "Input string was not in a correct format.";
        return false;
    }
    unsigned v = 0;
    for (size_t i = a; i < b; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            error = "Input string was not in a correct format.";
            return false;
        }
        v = v * 10 + static_cast<unsigned>(text[i] - '0');
        if (v > 255) {
            error = "Value was either too large or too small for an unsigned byte.";
            return false;
        }
    }
    out = static_cast<uint8_t>(v);
    return true;
}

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
        s += std::to_string(versions[i]);
    }
    return s;
}

}  // namespace resources
