/*
 * Expands composite formats into text and delivers log lines to the engine console and to a file
 * of limited size. Write is the centre: it adds the colour tag, has FormatArgs fill the
 * placeholders, sends the result to the console and then appends it to the file. FormatArgs passes
 * each argument it can place through ApplySpec, which falls back to ToText whenever a specifier
 * does not suit the value. Reading, deleting and appending share one file mutex, while the on/off
 * switch is held by the console.
 */
#include "shell/DebugUtil.h"

#include <fmt/format.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include "platform/engine/core/Paths.h"
#include "platform/engine/store/PlayerPrefs.h"
#include "shell/NumberText.h"

namespace shell {
namespace fs = std::filesystem;

namespace {
// Held for whole file operations, so a read or a delete never falls between the size check and the
// append in Write.
std::mutex g_fileMutex;
// Widest alignment or digit count honoured; a wider one (a damaged or hostile language pack)
// leaves the placeholder or value as it is instead of allocating without bound.
constexpr int kMaxFormatWidth = 1000;

// width is a minimum, padded with zeros and never cutting digits: an 8-bit -1 with "X4" gives
// "00FF", a 32-bit -1 with "X2" gives "FFFFFFFF". Float and Double have no hexadecimal form here
// and come back as plain text.
std::string HexOf(const FormatArg& a, bool upper, int width) {
    uint64_t v = 0;
    if (a.type == FormatArg::Type::Signed) {
        v = static_cast<uint64_t>(a.i);
        // 64-bit values skip the mask because shifting by 64 is undefined; they already have their
        // full width.
        if (a.bits < 64) v &= (uint64_t(1) << a.bits) - 1;  // two's complement at the original width
    } else if (a.type == FormatArg::Type::Unsigned) {
        v = a.u;
    } else {
        return DebugUtil::ToText(a);
    }
    return upper ? fmt::format("{:0{}X}", v, width) : fmt::format("{:0{}x}", v, width);
}

double AsDouble(const FormatArg& a) {
    switch (a.type) {
        case FormatArg::Type::Signed: return static_cast<double>(a.i);
        case FormatArg::Type::Unsigned: return static_cast<double>(a.u);
        case FormatArg::Type::Float:
        case FormatArg::Type::Double: return a.d;
        case FormatArg::Type::Bool: return a.b ? 1 : 0;
        case FormatArg::Type::String: return 0;
    }
    return 0;
}

bool IsNumber(const FormatArg& a) {
    return a.type != FormatArg::Type::String && a.type != FormatArg::Type::Bool;
}

// Formats the magnitude first and puts the sign back last, so that the minus is not counted as a
// digit when grouping. 1234567.891 with 2 decimals becomes "1234567.89"; its 7 integer digits take
// a comma at i = 1 and i = 4, giving "1,234,567.89".
std::string Grouped(double v, int decimals) {
    std::string s = fmt::format("{:.{}f}", v < 0 ? -v : v, decimals);
    auto dot = s.find('.');
    // With 0 decimals there is no dot: substr(0, npos) then takes the whole text and rest stays
    // empty.
    std::string intPart = s.substr(0, dot), rest = dot == std::string::npos ? "" : s.substr(dot);
    std::string out;
    for (size_t i = 0; i < intPart.size(); ++i) {
        if (i && (intPart.size() - i) % 3 == 0) out += ',';
        out += intPart[i];
    }
    return (v < 0 ? "-" : "") + out + rest;
}

// Applies a standard numeric format specifier ("X2", "D3", "F2", "N0", "G") to one argument.
std::string ApplySpec(const FormatArg& a, std::string_view spec) {
    if (spec.empty()) return DebugUtil::ToText(a);
    char kind = spec[0];
    // -1 means that no digit count was given, so each kind below can pick its own default: 0 for X
    // and D, 2 for F and N, 6 for E.
    int digits = -1;
    if (spec.size() > 1) {
        digits = 0;
        for (char c : spec.substr(1)) {
            if (c < '0' || c > '9') return DebugUtil::ToText(a);
            // The limit is tested after every digit, so the value never passes 10009 and cannot
            // overflow int.
            digits = digits * 10 + (c - '0');
            if (digits > kMaxFormatWidth) return DebugUtil::ToText(a);  // texts from packs: no run-away padding
        }
    }
    // Bool and String ignore the specifier: true with "X2" still reads "True".
    if (!IsNumber(a)) return DebugUtil::ToText(a);
    switch (kind) {
        case 'X':
        case 'x': return HexOf(a, kind == 'X', digits < 0 ? 0 : digits);
        case 'D':
        case 'd': {
            if (a.type == FormatArg::Type::Signed) {
                // The magnitude is built as unsigned because negating the lowest int64_t would
                // overflow: adding 1 before the negation and again after it gives
                // 9223372036854775808. The sign is not part of the digit count, so -5 with "D3"
                // gives "-005".
                std::string body = fmt::format("{:0{}}", a.i < 0 ? -(a.i + 1) + uint64_t(1) : uint64_t(a.i), digits < 0 ? 0 : digits);
                return (a.i < 0 ? "-" : "") + body;
            }
            if (a.type == FormatArg::Type::Unsigned) return fmt::format("{:0{}}", a.u, digits < 0 ? 0 : digits);
            return DebugUtil::ToText(a);
        }
        case 'F':
        case 'f': return fmt::format("{:.{}f}", AsDouble(a), digits < 0 ? 2 : digits);
        case 'N':
        case 'n': return Grouped(AsDouble(a), digits < 0 ? 2 : digits);
        case 'E':
        case 'e':
            return kind == 'E' ? fmt::format("{:.{}E}", AsDouble(a), digits < 0 ? 6 : digits)
                               : fmt::format("{:.{}e}", AsDouble(a), digits < 0 ? 6 : digits);
        case 'G':
        case 'g': return DebugUtil::ToText(a);
        default: return DebugUtil::ToText(a);
    }
}
}  // namespace

std::string DebugUtil::ToText(const FormatArg& a) {
    switch (a.type) {
        case FormatArg::Type::Signed: return NumberText::IntText(a.i);
        case FormatArg::Type::Unsigned: return std::to_string(a.u);
        // The constructor widened the float to double; narrowing it restores the exact original
        // value.
        case FormatArg::Type::Float: return NumberText::FloatText(static_cast<float>(a.d));
        case FormatArg::Type::Double: return NumberText::DoubleText(a.d);
        case FormatArg::Type::Bool: return a.b ? "True" : "False";
        case FormatArg::Type::String: return a.s;
    }
    return {};
}

// Scans once from left to right. Filled values go straight to the output and are not scanned
// again, so braces inside an argument stay as they are.
std::string DebugUtil::FormatArgs(std::string_view f, const std::vector<FormatArg>& args) {
    std::string out;
    out.reserve(f.size() + 16 * args.size());
    for (size_t i = 0; i < f.size(); ++i) {
        char c = f[i];
        if (c == '{') {
            // Tested before looking for a placeholder, so "{{0}}" gives "{0}" and uses no
            // argument.
            if (i + 1 < f.size() && f[i + 1] == '{') {
                out += '{';
                ++i;
                continue;
            }
            // The first '}' ends the item, so a specifier cannot contain one. With none left, the
            // rest of the text is copied unchanged.
            size_t close = f.find('}', i);
            if (close == std::string_view::npos) {
                out.append(f.substr(i));
                break;
            }
            std::string_view item = f.substr(i + 1, close - i - 1);
            // index[,alignment][:format]
            size_t colon = item.find(':');
            // For "{1,6:X2}" the head is "1,6" and spec is "X2"; the comma then splits the head
            // into index 1 and alignment 6.
            std::string_view head = item.substr(0, colon);
            std::string_view spec = colon == std::string_view::npos ? std::string_view() : item.substr(colon + 1);
            size_t comma = head.find(',');
            std::string_view idxText = head.substr(0, comma);
            int align = 0;
            bool ok = !idxText.empty();
            size_t index = 0;
            for (char d : idxText) {
                if (d < '0' || d > '9') { ok = false; break; }
                index = index * 10 + static_cast<size_t>(d - '0');
                // Stops the index long before size_t could wrap round to a small, valid number.
                if (index > 1000000) { ok = false; break; }
            }
            if (ok && comma != std::string_view::npos) {
                std::string a(head.substr(comma + 1));
                if (auto v = NumberText::ReadInt(a)) align = *v;
                else ok = false;
                if (align > kMaxFormatWidth || align < -kMaxFormatWidth) ok = false;
            }
            if (!ok || index >= args.size()) {  // not a placeholder we can fill: keep it as written
                out.append(f.substr(i, close - i + 1));
                i = close;
                continue;
            }
            std::string v = ApplySpec(args[index], spec);
            // The limit checked above also makes the negation of align free of overflow. Width
            // counts bytes, and longer values are not cut: 42 gives "   42" for 5 and "42   " for
            // -5.
            size_t width = static_cast<size_t>(align < 0 ? -align : align);
            if (v.size() < width) {
                if (align > 0) v = std::string(width - v.size(), ' ') + v;
                else v += std::string(width - v.size(), ' ');
            }
            out += v;
            i = close;
        } else if (c == '}' && i + 1 < f.size() && f[i + 1] == '}') {
            out += '}';
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}

std::string DebugUtil::GetLogParentDir() {
    return engine::Paths::PersistentDataPath() + "/" + engine::Paths::PlatformName() + "/";
}

std::string DebugUtil::GetLogFilePath() { return GetLogParentDir() + "/" + strLogName; }

void DebugUtil::Write(engine::LogLevel level, std::string_view composite, const std::vector<FormatArg>& args) {
    // The MyLog templates test this before building their arguments; direct callers rely on this
    // test.
    if (!IsEnabled()) return;
    std::string wrapped;
    if (level == engine::LogLevel::Warning)
        wrapped = std::string("<color=#F0E68C") + ">" + std::string(composite) + "</color>";
    else
        wrapped = "<color=#FF0000>" + std::string(composite) + "</color>";
    std::string text;
    try {
        text = FormatArgs(wrapped, args);
    } catch (const std::exception& e) {
        // A line that cannot be formatted is dropped here, so neither the console nor the file
        // receives it.
        engine::Console::Error(std::string("log format failed: ") + e.what());
        return;
    }
    // Done before the file is touched, so a file failure does not cost the console its line.
    engine::Console::Log(level, text);

    std::lock_guard lock(g_fileMutex);
    try {
        fs::path path = GetLogFilePath();
        std::error_code ec;
        if (fs::exists(path, ec)) {
            auto size = fs::file_size(path, ec);
            // A file of exactly 2097152 bytes is kept and one byte more removes it. The size is
            // tested before the append, so the file can end up over the limit by the last line. If
            // the size cannot be read, the file stays.
            if (!ec && static_cast<int64_t>(size) > nLogFileMaxSize) fs::remove(path, ec);
        }
        // The stream does not create missing directories. An error here is not examined, since
        // opening the file then fails and is reported.
        fs::create_directories(path.parent_path(), ec);
        std::ofstream f(path, std::ios::binary | std::ios::app);
        if (!f) throw std::runtime_error("cannot open " + path.string());
        f << engine::Console::StripColorTags(text) << "\n";  // the file is read as plain text
        // Buffered output may fail only when flushed, so the check has to come after this.
        f.flush();
        if (!f) throw std::runtime_error("cannot write " + path.string());
    } catch (const std::exception& e) {
        // g_fileMutex is still held here and is not recursive, so reporting through Write would
        // lock up this thread.
        engine::Console::Error(std::string("log file: ") + e.what());
    }
}

// A file that cannot be opened and an empty one both give an empty string. Works whether or not
// logging is enabled.
std::string DebugUtil::GetLogContent() {
    std::lock_guard lock(g_fileMutex);
    std::ifstream f(GetLogFilePath(), std::ios::binary);
    if (!f) return {};
    std::ostringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// Errors are ignored, and a missing file is not one. The next Write creates the file again.
void DebugUtil::DeleteLogFile() {
    std::lock_guard lock(g_fileMutex);
    std::error_code ec;
    fs::remove(GetLogFilePath(), ec);
}

// The setting is not watched: changing it later has no effect until Init runs again or SetEnabled
// is called.
void DebugUtil::Init() { SetEnabled(!engine::PlayerPrefs::GetString("password").empty()); }

}  // namespace shell
