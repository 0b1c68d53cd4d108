/*
 * Records console lines by installing a sink that appends to a list under a mutex, and turns
 * logging on while the capture lives. Queries either search the list under the lock or work on a
 * copy of it. A shared counter tells fixtures whether a capture is alive.
 */
#include "support/LogCapture.h"

#include <atomic>
#include <regex>

namespace bbtest {
namespace {
std::atomic<int> g_active{0};
}

bool LogCapture::AnyActive() { return g_active.load() > 0; }

LogCapture::LogCapture() : _wasEnabled(engine::Console::Enabled()) {
    engine::Console::SetSink([this](engine::LogLevel, const std::string& text) {
        std::lock_guard lock(_mutex);
        _lines.push_back(text);
    });
    engine::Console::SetEnabled(true);
    ++g_active;
}

LogCapture::~LogCapture() {
    --g_active;
    // The sink holds this object's pointer, so it is detached before the members go.
    engine::Console::SetSink(nullptr);
    engine::Console::SetEnabled(_wasEnabled);
}

std::vector<std::string> LogCapture::Lines() const {
    std::lock_guard lock(_mutex);
    return _lines;
}

std::vector<std::string> LogCapture::PlainLines() const {
    std::vector<std::string> out;
    for (auto& l : Lines()) out.push_back(StripColor(l));
    return out;
}

bool LogCapture::Contains(const std::string& text) const { return Count(text) > 0; }

// Counts lines, not occurrences: a line holding the text twice adds one.
int LogCapture::Count(const std::string& text) const {
    std::lock_guard lock(_mutex);
    int n = 0;
    for (auto& l : _lines) n += l.find(text) != std::string::npos ? 1 : 0;
    return n;
}

void LogCapture::Clear() {
    std::lock_guard lock(_mutex);
    _lines.clear();
}

std::string LogCapture::Joined() const {
    std::string s;
    for (auto& l : Lines()) s += l + "\n";
    return s;
}

std::string StripColor(const std::string& line) {
    // Matches opening and closing tags alike, so "<color=red>hi</color>" becomes "hi".
    static const std::regex tag("</?color[^>]*>");
    return std::regex_replace(line, tag, "");
}

}  // namespace bbtest
