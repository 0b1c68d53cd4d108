#pragma once
// Where the host activity's log lines go. Default: the engine console. The app points it at its
// own logging (with the log file) when it starts; any thread may log.
#include <functional>
#include <string>

#include "platform/engine/core/Console.h"

namespace hostactivity {

class HostLog {
public:
    using Sink = std::function<void(engine::LogLevel, const std::string&)>;
    static void Info(const std::string& text) { Write(engine::LogLevel::Info, text); }
    static void Warning(const std::string& text) { Write(engine::LogLevel::Warning, text); }
    static void Error(const std::string& text) { Write(engine::LogLevel::Error, text); }
    static void Write(engine::LogLevel level, const std::string& text);
    // An empty sink restores the console.
    static void SetSink(Sink sink);
};

}  // namespace hostactivity
