#pragma once
// The engine's console log: where Debug-level text goes before any file. The logger can be
// switched off as a whole (the shell does so when logging is not wanted). Any thread may log.
//
// Texts may carry rich-text colour markup ("<color=#FF0000>...</color>"). A sink set with
// SetSink gets the text as logged; the default sink (stderr) shows the colours as ANSI escapes
// when stderr is a terminal (and NO_COLOR is not set), and drops the tags otherwise.
#include <functional>
#include <string>
#include <string_view>

namespace engine {

enum class LogLevel { Info, Warning, Error };

class Console {
public:
    using Sink = std::function<void(LogLevel, const std::string&)>;

    static void Log(LogLevel level, const std::string& text);
    static void Info(const std::string& text) { Log(LogLevel::Info, text); }
    static void Warning(const std::string& text) { Log(LogLevel::Warning, text); }
    static void Error(const std::string& text) { Log(LogLevel::Error, text); }

    // Whether the logger is enabled (default true).
    static bool Enabled();
    static void SetEnabled(bool enabled);

    // Replaces where console lines go (default: stderr). An empty sink restores the default.
    static void SetSink(Sink sink);

    // The text without its "<color=...>" and "</color>" tags; other text, and anything that
    // only looks like a tag, is kept as it is.
    static std::string StripColorTags(std::string_view text);
    // The same, with each colour as a 24-bit ANSI foreground escape and the colour outside it
    // restored at its "</color>"; the text ends in the terminal's default colour.
    static std::string ColorTagsToAnsi(std::string_view text);
    // What the default sink writes for a line: ANSI colours when `terminal`, else no tags.
    static std::string RenderLine(std::string_view text, bool terminal);
};

}  // namespace engine
