/*
 * Parses "key = text" lines into a map in a single pass. The byte overload only reinterprets its
 * input as characters and hands it to the text overload, whose loop cuts out lines for the
 * parseLine lambda. A bad line adds a problem and parsing goes on, so Parse returns a pack for
 * whatever input it gets.
 */
#include "ui/LocalizationPack.h"

#include "platform/engine/core/Utf8.h"

namespace ui {
namespace {
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// A carriage return is dropped at the end only, which is what makes CRLF lines work.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && (IsBlank(s.back()) || s.back() == '\r')) s.remove_suffix(1);
    return s;
}
}  // namespace

LocalizationPack LocalizationPack::Parse(std::span<const uint8_t> bytes) {
    return Parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

LocalizationPack LocalizationPack::Parse(std::string_view text) {
    LocalizationPack pack;
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    int lineNo = 0;
    auto parseLine = [&](std::string_view line) {
        auto problem = [&](const std::string& what) {
            pack._problems.push_back("line " + std::to_string(lineNo) + ": " + what);
        };
        line = Trim(line);
        if (line.empty() || line.front() == '#') return;
        // Checked line by line, so one badly encoded line is lost and not the whole pack.
        if (!engine::Utf8IsValid(line)) return problem("not UTF-8");
        // Only the first "=" separates: "a=b=c" gives key "a" and text "b=c".
        size_t eq = line.find('=');
        if (eq == std::string_view::npos) return problem("no \"=\"");
        std::string key(Trim(line.substr(0, eq)));
        if (key.empty()) return problem("empty key");
        // Trimmed before the escapes are decoded, so a space written as \s at either end survives.
        std::string_view value = Trim(line.substr(eq + 1));
        std::string out;
        out.reserve(value.size());
        for (size_t i = 0; i < value.size(); ++i) {
            // A lone backslash at the very end has nothing to escape and is kept without a
            // problem.
            if (value[i] != '\\' || i + 1 == value.size()) {
                out += value[i];
                continue;
            }
            char e = value[++i];
            switch (e) {
                case 'n': out += '\n'; break;
                case 't': out += '\t'; break;
                case 's': out += ' '; break;
                case '\\': out += '\\'; break;
                case '#': out += '#'; break;
                default:
                    // Both characters are kept, so \q stays \q in the text.
                    problem(std::string("unknown escape \\") + e);
                    out += '\\';
                    out += e;
            }
        }
        if (pack._texts.count(key)) problem("\"" + key + "\" given again; this line wins");
        // "key =" stores an empty text. Find then returns a pointer to it and not null, so the
        // store does not try the fall-back pack.
        pack._texts[key] = std::move(out);
    };
    for (size_t pos = 0;;) {
        size_t nl = text.find('\n', pos);
        ++lineNo;
        parseLine(text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos));
        // Tested after parsing, so a last line without a line break still counts. Text that ends
        // in one yields an extra empty line, which is ignored.
        if (nl == std::string_view::npos) break;
        pos = nl + 1;
    }
    return pack;
}

const std::string* LocalizationPack::Find(const std::string& key) const {
    auto it = _texts.find(key);
    return it == _texts.end() ? nullptr : &it->second;
}

}  // namespace ui
