/*
 * Sends log lines to a replaceable sink or to stderr, and turns rich-text colour markup into ANSI
 * escapes or plain text. Log checks the enabled flag first, then holds the mutex while it either
 * passes the raw text to the sink or prints the result of RenderLine. Both renderings run on
 * ScanTags, which splits the text into plain runs and tag events, and differ in the callbacks they
 * give it. The sink is used and replaced only under the mutex; the flag is a separate atomic.
 */
#include "platform/engine/core/Console.h"

#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace engine {
namespace {
std::atomic<bool> g_enabled{true};
std::mutex g_mutex;
Console::Sink g_sink;

struct Rgb {
    int r, g, b;
};

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "#RGB", "#RGBA", "#RRGGBB", "#RRGGBBAA" or one of the usual colour names (alpha is ignored).
std::optional<Rgb> ParseColour(std::string_view v) {
    // A matching pair of quotes is taken off first, so "red" and 'red' both read as red.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) v = v.substr(1, v.size() - 2);
    if (!v.empty() && v[0] == '#') {
        std::string_view h = v.substr(1);
        for (char c : h)
            if (HexDigit(c) < 0) return std::nullopt;
        // Multiplying by 17 doubles a digit: #F80 gives 15 * 17 = 255, 8 * 17 = 136 and 0. The
        // loop above has refused non-hex digits, so HexDigit cannot answer -1 here.
        if (h.size() == 3 || h.size() == 4)
            return Rgb{HexDigit(h[0]) * 17, HexDigit(h[1]) * 17, HexDigit(h[2]) * 17};
        if (h.size() == 6 || h.size() == 8)
            return Rgb{HexDigit(h[0]) * 16 + HexDigit(h[1]), HexDigit(h[2]) * 16 + HexDigit(h[3]),
                       HexDigit(h[4]) * 16 + HexDigit(h[5])};
        return std::nullopt;
    }
    static constexpr std::array<std::pair<std::string_view, Rgb>, 14> names{{
        {"black", {0, 0, 0}},       {"white", {255, 255, 255}}, {"red", {255, 0, 0}},      {"green", {0, 128, 0}},
        {"lime", {0, 255, 0}},      {"blue", {0, 0, 255}},      {"yellow", {255, 255, 0}}, {"cyan", {0, 255, 255}},
        {"aqua", {0, 255, 255}},    {"magenta", {255, 0, 255}}, {"orange", {255, 165, 0}}, {"grey", {128, 128, 128}},
        {"gray", {128, 128, 128}},  {"brown", {165, 42, 42}},
    }};
    for (const auto& [name, rgb] : names)
        if (v == name) return rgb;
    return std::nullopt;
}

constexpr std::string_view kOpen = "<color=";
constexpr std::string_view kClose = "</color>";

// Walks `text`, handing each plain run and each colour tag to the callbacks.
template <typename Plain, typename Open, typename Close>
void ScanTags(std::string_view text, Plain plain, Open open, Close close) {
    // start is the first character not yet handed out, i is where the search goes on. In
    // "a<color=red>b" the tag opens at 1 and ends at 11, so the value is the 3 characters from 8,
    // and start moves to 12.
    size_t start = 0, i = 0;
    while ((i = text.find('<', i)) != std::string_view::npos) {
        if (text.substr(i, kClose.size()) == kClose) {
            plain(text.substr(start, i - start));
            close();
            i += kClose.size();
            start = i;
            continue;
        }
        if (text.substr(i, kOpen.size()) == kOpen) {
            size_t end = text.find('>', i + kOpen.size());
            if (end != std::string_view::npos) {
                if (auto rgb = ParseColour(text.substr(i + kOpen.size(), end - i - kOpen.size()))) {
                    plain(text.substr(start, i - start));
                    open(*rgb);
                    i = end + 1;
                    start = i;
                    continue;
                }
            }
        }
        // Not a usable tag: only i advances, so the '<' stays in the pending run and comes out as
        // plain text.
        ++i;
    }
    plain(text.substr(start));
}

void AppendAnsi(std::string& out, const Rgb& c) {
    out += "\x1b[38;2;" + std::to_string(c.r) + ";" + std::to_string(c.g) + ";" + std::to_string(c.b) + "m";
}

bool StderrIsTerminal() {
    // Worked out once, on first use; an empty NO_COLOR counts as unset.
    static const bool terminal = [] {
        const char* noColour = std::getenv("NO_COLOR");
        return ::isatty(STDERR_FILENO) == 1 && !(noColour && *noColour);
    }();
    return terminal;
}
}  // namespace

std::string Console::StripColorTags(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    ScanTags(
        text, [&](std::string_view s) { out.append(s); }, [](const Rgb&) {}, [] {});
    return out;
}

std::string Console::ColorTagsToAnsi(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 32);
    // Open colours, innermost last. After red then blue, the first closing tag emits red again and
    // the second the default foreground.
    std::vector<Rgb> stack;
    ScanTags(
        text, [&](std::string_view s) { out.append(s); },
        [&](const Rgb& c) {
            stack.push_back(c);
            AppendAnsi(out, c);
        },
        [&] {
            if (stack.empty()) return;  // a stray closing tag: nothing to restore
            stack.pop_back();
            if (stack.empty())
                out += "\x1b[39m";
            else
                AppendAnsi(out, stack.back());
        });
    // Tags left open must not tint what the terminal prints next.
    if (!stack.empty()) out += "\x1b[39m";
    return out;
}

std::string Console::RenderLine(std::string_view text, bool terminal) {
    return terminal ? ColorTagsToAnsi(text) : StripColorTags(text);
}

void Console::Log(LogLevel level, const std::string& text) {
    if (!g_enabled.load(std::memory_order_relaxed)) return;
    std::lock_guard lock(g_mutex);
    // The sink runs with the mutex held, so calls to it do not overlap. It must not call Log while
    // logging is enabled, nor SetSink: the mutex is not recursive.
    if (g_sink) {
        g_sink(level, text);
        return;
    }
    const char* tag = level == LogLevel::Error ? "[error] " : level == LogLevel::Warning ? "[warn] " : "";
    std::fprintf(stderr, "%s%s\n", tag, RenderLine(text, StderrIsTerminal()).c_str());
}

bool Console::Enabled() { return g_enabled.load(std::memory_order_relaxed); }
void Console::SetEnabled(bool enabled) { g_enabled.store(enabled, std::memory_order_relaxed); }

void Console::SetSink(Sink sink) {
    std::lock_guard lock(g_mutex);
    g_sink = std::move(sink);
}

}  // namespace engine
