/*
 * Failed sorts each error into a repeat, which is only counted, or a new one, which is logged in
 * full; Tick turns the count into a line once the window is over.
 */
#include "scripting/ScriptErrorLog.h"

#include "scripting/LuaMgr.h"
#include "shell/DebugUtil.h"

namespace scripting {

void ScriptErrorLog::Failed(const std::exception& e, double now) {
    std::string message = e.what();
    std::string first = message.substr(0, message.find('\n'));
    if (first.empty()) first = "(error without a message)";
    // Each repeat moves _lastFailure, so an error that returns every frame stays a repeat however
    // long it lasts.
    if (first == _lastError && now - _lastFailure < REPORT_INTERVAL) {
        ++_repeats;
        _lastFailure = now;
        Tick(now);
        return;
    }
    // Comes before _lastError changes, because the pending count belongs to the old error.
    ReportRepeats(now);
    LuaMgr::LogScriptError(_what, e);
    _lastError = first;
    _windowStart = now;
    _lastFailure = now;
}

void ScriptErrorLog::Tick(double now) {
    if (_repeats > 0 && now - _windowStart >= REPORT_INTERVAL) ReportRepeats(now);
}

void ScriptErrorLog::ReportRepeats(double now) {
    if (_repeats > 0)
        shell::DebugUtil::MyLogError("LuaException {0}: the same error {1} more times in {2:F1} s: {3}", _what, _repeats,
                                     now - _windowStart, _lastError);
    _repeats = 0;
    _windowStart = now;
}

}  // namespace scripting
