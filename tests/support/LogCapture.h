#pragma once
// LogCapture: while alive, logging is on and every console line is recorded (the colour tags
// are kept). Lines from any thread are captured.
#include <mutex>
#include <string>
#include <vector>

#include "platform/engine/core/Console.h"

namespace bbtest {

class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> Lines() const;
    // Lines without their colour tags.
    std::vector<std::string> PlainLines() const;
    bool Contains(const std::string& text) const;
    int Count(const std::string& text) const;
    void Clear();
    std::string Joined() const;
    // Whether any capture is alive (fixtures leave logging on for it).
    static bool AnyActive();

private:
    mutable std::mutex _mutex;
    std::vector<std::string> _lines;
    bool _wasEnabled;
};

// Removes "<color=...>" and "</color>" tags.
std::string StripColor(const std::string& line);

}  // namespace bbtest
