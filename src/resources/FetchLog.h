#pragma once
// FetchLog: the reason line that follows every failed fetch of the update pipeline, and the
// form in which a reply's text may appear in the log at all.
//
//   "fetch failed: <address>: <reason>"   reason = the HTTP status ("HTTP/1.1 404"), libcurl's
//                                         error text, "no progress for 5 s", "md5 mismatch", ...
//
// A reply is outside input: Printable() keeps printable UTF-8 text (a version file, a JSON
// reply) and cuts it short; anything else is logged as its size only, never as raw bytes.
#include <cstddef>
#include <string>

namespace engine {
class WebRequest;
}

namespace resources {

class FetchLog {
public:
    static constexpr size_t MAX_TEXT = 512;

    // Logs the reason line at error level.
    static void Failed(const std::string& url, const std::string& reason);
    // Why a finished request failed ("" when it did not).
    static std::string Reason(engine::WebRequest& request);
    // "no progress for <seconds> s"
    static std::string Stalled(double seconds);
    // The text as it may be logged: printable UTF-8 (tabs and line breaks kept) of at most
    // MAX_TEXT bytes, "…" after a cut; otherwise "(<n> bytes, not text)".
    static std::string Printable(const std::string& text);
};

}  // namespace resources
