#pragma once
// ScriptErrorLog: the log of one per-frame script function ("Update"). A script that fails
// every frame would write a traceback 60 times a second; instead the first failure is logged
// with its traceback, and repeats of the same error (same first line) are counted and logged
// as one line at most once a second. A different error is logged in full at once; an error
// that comes back after a quiet second is logged in full again.
#include <exception>
#include <string>

namespace scripting {

class ScriptErrorLog {
public:
    explicit ScriptErrorLog(std::string what) : _what(std::move(what)) {}

    // A failed call at `now` (seconds of unscaled time).
    void Failed(const std::exception& e, double now);
    // Reports the repeats counted when a second has passed since the last report; call each frame.
    void Tick(double now);

    static constexpr double REPORT_INTERVAL = 1.0;  // seconds

private:
    void ReportRepeats(double now);

    std::string _what;
    std::string _lastError;  // first line of the last error logged in full; empty: none
    int _repeats = 0;        // repeats of _lastError not yet reported
    double _windowStart = 0;
    double _lastFailure = 0;
};

}  // namespace scripting
