#include "platform/engine/core/Console.h"

#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>

namespace engine {
namespace {
std::atomic<bool> g_enabled{true};
std::mutex g_mutex;
Console::Sink g_sink;
}  // namespace

void Console::Log(LogLevel level, const std::string& text) {
    if (!g_enabled.load(std::memory_order_relaxed)) return;
    std::lock_guard lock(g_mutex);
    if (g_sink) {
        g_sink(level, text);
        return;
    }
    const char* tag = level == LogLevel::Error ? "[error] " : level == LogLevel::Warning ? "[warn] " : "";
    std::fprintf(stderr, "%s%s\n", tag, text.c_str());
}

bool Console::Enabled() { return g_enabled.load(std::memory_order_relaxed); }
void Console::SetEnabled(bool enabled) { g_enabled.store(enabled, std::memory_order_relaxed); }

void Console::SetSink(Sink sink) {
    std::lock_guard lock(g_mutex);
    g_sink = std::move(sink);
}

}  // namespace engine
