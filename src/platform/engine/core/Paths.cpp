/*
 * Works out the app's directories from environment variables, with fallbacks under the home
 * directory or around the executable. The four per-user paths share BaseDir and differ only in the
 * XDG variable and the default they pass. The documents path falls back to the persistent one, and
 * the packaged data path searches outwards from ExecutableDir. Apart from the existence checks
 * nothing touches the disk: no directory is created here.
 */
#include "platform/engine/core/Paths.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace engine {
namespace fs = std::filesystem;

namespace {
// A lone "/" is kept, since trimming it would leave an empty path.
std::string TrimSlash(std::string p) {
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return p;
}
// Unset and empty variables look the same to callers, so an empty value falls through to the next
// choice.
std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}
// $BOTBLOCKS_DATA_DIR overrides every directory; else the XDG variable when it is absolute; else
// the XDG default under the home directory.
std::string BaseDir(const char* xdgVariable, const char* homeRelative) {
    if (auto v = Env("BOTBLOCKS_DATA_DIR"); !v.empty()) return TrimSlash(v);
    // XDG directories are shared between applications, hence the added folder: "/data/" becomes
    // "/data/botblocks". The override above is used as given.
    if (auto v = Env(xdgVariable); !v.empty() && v.front() == '/') return TrimSlash(v) + "/botblocks";
    auto home = Env("HOME");
    if (home.empty()) home = "/tmp";
    return TrimSlash(home) + homeRelative + "/botblocks";
}
}  // namespace

std::string Paths::PersistentDataPath() { return BaseDir("XDG_DATA_HOME", "/.local/share"); }
std::string Paths::ConfigPath() { return BaseDir("XDG_CONFIG_HOME", "/.config"); }
std::string Paths::CachePath() { return BaseDir("XDG_CACHE_HOME", "/.cache"); }
std::string Paths::StatePath() { return BaseDir("XDG_STATE_HOME", "/.local/state"); }

std::string Paths::DocumentsPath() {
    if (auto v = Env("BOTBLOCKS_DATA_DIR"); !v.empty()) return TrimSlash(v);
    if (auto v = Env("XDG_DOCUMENTS_DIR"); !v.empty() && v.front() == '/') return TrimSlash(v);
    if (auto home = Env("HOME"); !home.empty()) {
        std::error_code ec;
        const std::string docs = TrimSlash(home) + "/Documents";
        if (fs::is_directory(docs, ec)) return docs;
    }
    return PersistentDataPath();
}

std::string Paths::PlatformName() {
    if (auto v = Env("BOTBLOCKS_PLATFORM"); !v.empty()) return v;
    return "android";
}

std::string Paths::ExecutableDir() {
    std::error_code ec;
    auto exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return ".";
    return exe.parent_path().string();
}

std::string Paths::PackagedDataPath() {
    if (auto v = Env("BOTBLOCKS_RESOURCES"); !v.empty()) return TrimSlash(v);
    std::error_code ec;
    // From /usr/bin this first tries /usr/share/botblocks, which counts only if it holds a config
    // folder.
    fs::path dir = ExecutableDir();
    // Installed as a system package: <prefix>/bin/botblocks with <prefix>/share/botblocks.
    if (fs::path shared = dir.parent_path() / "share" / "botblocks"; fs::is_directory(shared / "config", ec))
        return shared.string();
    // Installed layout: resources/ beside the executable; build tree: walk up to the source tree.
    for (int i = 0; i < 8 && !dir.empty(); ++i) {
        if (fs::is_directory(dir / "resources", ec)) return (dir / "resources").string();
        // The root is its own parent, so the climb ends there.
        if (dir == dir.parent_path()) break;
        dir = dir.parent_path();
    }
    // Nothing was found; this path is returned without being known to exist.
    return (fs::path(ExecutableDir()) / "resources").string();
}

}  // namespace engine
