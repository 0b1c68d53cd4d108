#pragma once
// The engine's console log: where Debug-level text goes before any file. The logger can be
// switched off as a whole (the shell does so when logging is not wanted). Any thread may log.
#include <functional>
#include <string>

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
};

}  // namespace engine
