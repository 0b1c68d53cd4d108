#pragma once
// LocalizationPack: one language pack parsed from its bytes (format: docs/language-packs.md).
//
//   # comment
//   ui.robot_common.prompt = Notice
//   ui.scratch.numpad.input_range = Enter a number from {0} to {1}
//
// UTF-8, an optional byte-order mark, LF or CRLF lines. A line is blank, a comment (first
// non-blank character "#") or "key = text": the key is everything before the first "=", the
// text everything after it, both trimmed of spaces and tabs. Escapes in texts: \n new line,
// \t tab, \s space (to keep one at either end), \\ backslash, \# a "#" at the start.
// Problems (a line without "=", an empty key, a key given twice, an unknown escape, text that
// is not UTF-8) are collected with their line numbers; the rest of the pack still loads (for a
// key given twice, the later line wins).
#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace ui {

class LocalizationPack {
public:
    static LocalizationPack Parse(std::span<const uint8_t> bytes);
    static LocalizationPack Parse(std::string_view text);

    // The text for key, or null.
    const std::string* Find(const std::string& key) const;
    size_t size() const { return _texts.size(); }
    const std::unordered_map<std::string, std::string>& texts() const { return _texts; }
    // "line 7: no \"=\"", ... in line order.
    const std::vector<std::string>& problems() const { return _problems; }

private:
    std::unordered_map<std::string, std::string> _texts;
    std::vector<std::string> _problems;
};

}  // namespace ui
