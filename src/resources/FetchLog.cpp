/*
 * Builds the log texts for failed fetches and decides whether a reply may be quoted. Printable
 * walks the text one UTF-8 character at a time through TextChar, whose 0 rejects the whole text.
 */
#include "resources/FetchLog.h"

#include "platform/engine/web/WebRequest.h"
#include "shell/DebugUtil.h"

namespace resources {

void FetchLog::Failed(const std::string& url, const std::string& reason) {
    shell::DebugUtil::MyLogError("fetch failed: {0}: {1}", url, reason.empty() ? std::string("unknown") : reason);
}

std::string FetchLog::Reason(engine::WebRequest& request) { return request.error(); }

std::string FetchLog::Stalled(double seconds) { return "no progress for " + shell::DebugUtil::ToText(seconds) + " s"; }

namespace {

// Length of the UTF-8 sequence at s[i] that is text (0: a control byte or not UTF-8).
size_t TextChar(const std::string& s, size_t i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c == '\t' || c == '\n' || c == '\r') return 1;
    if (c < 0x20 || c == 0x7F) return 0;
    if (c < 0x80) return 1;
    size_t n = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
    // A character cut off by the end of the text also counts as not text.
    if (n == 0 || i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
    if (c == 0xC2 && static_cast<unsigned char>(s[i + 1]) < 0xA0) return 0;  // C1 controls (U+0080..U+009F)
    return n;
}

}  // namespace

std::string FetchLog::Printable(const std::string& text) {
    size_t end = 0;
    for (size_t i = 0; i < text.size();) {
        size_t n = TextChar(text, i);
        if (n == 0) {
            std::string size = std::to_string(text.size());
            return size.insert(0, 1, '(').append(" bytes, not text)");
        }
        i += n;
        // end moves by whole characters, so a cut never splits one: a three-byte character
        // starting at 511 leaves end at 511. The loop runs on past the limit, as a control byte
        // there still rejects the text.
        if (i <= MAX_TEXT) end = i;
    }
    return end < text.size() ? text.substr(0, end) + "…" : text;
}

}  // namespace resources
