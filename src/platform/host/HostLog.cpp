/*
 * Passes each log line to the sink that is set, or else to the engine console if that is enabled.
 */
#include "platform/host/HostLog.h"

#include <memory>
#include <mutex>

namespace hostactivity {

namespace {
std::mutex gMutex;
std::shared_ptr<const HostLog::Sink> gSink;
}  // namespace

void HostLog::Write(engine::LogLevel level, const std::string& text) {
    std::shared_ptr<const Sink> sink;
    {
        std::lock_guard lock(gMutex);
        // Sharing ownership lets the sink run outside the lock, so it may log or call SetSink
        // itself, and it survives being replaced during the call.
        sink = gSink;
    }
    if (sink && *sink) {
        (*sink)(level, text);
        return;
    }
    if (engine::Console::Enabled()) engine::Console::Log(level, text);
}

void HostLog::SetSink(Sink sink) {
    std::lock_guard lock(gMutex);
    gSink = sink ? std::make_shared<const Sink>(std::move(sink)) : nullptr;
}

}  // namespace hostactivity
