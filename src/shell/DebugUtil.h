#pragma once
// DebugUtil: the app's logging. MyLog, MyLogWarning and MyLogError take a composite format
// ("{0} times:{1}", "{1:X2}", "{0:F2}", "{0,5}") and its arguments, wrap the text in a colour tag,
// write it to the engine console (which shows the colour on a terminal) and append it without
// its colour tags, with "\n", to GetLogParentDir() + "/out_log.txt". A log file larger than 2097152 bytes is deleted before the
// next line. Logging is on only when the "password" setting was non-empty at start (Init).
// Any thread may log; appends are serialised. Logging never throws.
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/engine/core/Console.h"

namespace shell {

// One argument of a composite format.
struct FormatArg {
    enum class Type { Signed, Unsigned, Float, Double, Bool, String };
    Type type = Type::String;
    int64_t i = 0;
    uint64_t u = 0;
    double d = 0;
    bool b = false;
    int bits = 32;  // width of the original integer, for hexadecimal of negative numbers
    std::string s;

    FormatArg(bool v) : type(Type::Bool), b(v) {}  // NOLINT
    FormatArg(float v) : type(Type::Float), d(v) {}  // NOLINT
    FormatArg(double v) : type(Type::Double), d(v) {}  // NOLINT
    FormatArg(const char* v) : type(Type::String), s(v ? v : "") {}  // NOLINT
    FormatArg(std::string v) : type(Type::String), s(std::move(v)) {}  // NOLINT
    FormatArg(std::string_view v) : type(Type::String), s(v) {}  // NOLINT
    FormatArg(char v) : type(Type::String), s(1, v) {}  // NOLINT
    template <typename T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char>, int> = 0>
    FormatArg(T v) : bits(static_cast<int>(sizeof(T) * 8)) {  // NOLINT
        if constexpr (std::is_signed_v<T>) {
            type = Type::Signed;
            i = v;
        } else {
            type = Type::Unsigned;
            u = v;
        }
    }
    template <typename T, std::enable_if_t<std::is_enum_v<T>, int> = 0>
    FormatArg(T v) : FormatArg(static_cast<std::underlying_type_t<T>>(v)) {}  // NOLINT
};

class DebugUtil {
public:
    static constexpr const char* strLogName = "out_log.txt";
    static constexpr int64_t nLogFileMaxSize = 2097152;
    // Logged in place of a secret (the "password" setting, Wi-Fi passwords): a fixed text that
    // tells nothing of the value, not even its length.
    static constexpr const char* SECRET_MASK = "******";
    static std::string MaskSecret(std::string_view /*secret*/) { return SECRET_MASK; }

    template <typename... A>
    static void MyLog(std::string_view composite, const A&... args) {
        if (!IsEnabled()) return;
        Write(engine::LogLevel::Info, composite, {FormatArg(args)...});
    }
    template <typename... A>
    static void MyLogWarning(std::string_view composite, const A&... args) {
        if (!IsEnabled()) return;
        Write(engine::LogLevel::Warning, composite, {FormatArg(args)...});
    }
    template <typename... A>
    static void MyLogError(std::string_view composite, const A&... args) {
        if (!IsEnabled()) return;
        Write(engine::LogLevel::Error, composite, {FormatArg(args)...});
    }

    // Composite formatting as the log functions do it (no colour tag).
    template <typename... A>
    static std::string Format(std::string_view composite, const A&... args) {
        return FormatArgs(composite, {FormatArg(args)...});
    }
    static std::string FormatArgs(std::string_view composite, const std::vector<FormatArg>& args);
    // One value in the decimal text form used everywhere ("0.5", "2.5", "3").
    static std::string ToText(const FormatArg& arg);

    // Logs an already formatted line at `level` (the script host uses this).
    static void Write(engine::LogLevel level, std::string_view composite, const std::vector<FormatArg>& args);

    static std::string GetLogContent();
    static void DeleteLogFile();
    // <persistent data dir>/<platform>/ (with the trailing slash).
    static std::string GetLogParentDir();
    static std::string GetLogFilePath();

    // Reads the "password" setting once: logging is on when it is non-empty.
    static void Init();
    static bool IsEnabled() { return engine::Console::Enabled(); }
    static void SetEnabled(bool enabled) { engine::Console::SetEnabled(enabled); }
};

}  // namespace shell
