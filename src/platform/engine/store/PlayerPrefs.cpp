/*
 * Gives static, typed access to the app's settings by passing each call on to whichever store is
 * current. The typed getters, setters and other key calls fetch the store anew through Store(),
 * which prefers an injected override and otherwise opens the SQLite store on demand. Both pointers
 * are guarded by one mutex, held only while the store is chosen, opened or dropped, not while it
 * is read or written. Opening has a fixed order: the previous store is released, old files are
 * moved in, stale temporary files go, and then the database is opened.
 */
#include "platform/engine/store/PlayerPrefs.h"

#include <filesystem>
#include <mutex>

#include "platform/engine/core/Console.h"
#include "platform/engine/core/Paths.h"
#include "platform/engine/core/TempFiles.h"

namespace engine {
namespace {
std::mutex g_mutex;
std::shared_ptr<ISettingsStore> g_override;
std::shared_ptr<SqliteSettingsStore> g_default;

std::string DefaultPath() { return Paths::ConfigPath() + "/settings.db"; }

// Settings kept by earlier versions beside the data move to the settings directory once, with the
// database's journal files, before the store opens them.
void MoveOldSettings(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path old = fs::path(Paths::PersistentDataPath()) / "settings.db";
    // An existing database at the new place wins, so a leftover old one never overwrites newer
    // settings.
    if (old == fs::path(path) || fs::exists(path, ec) || !fs::exists(old, ec)) return;
    fs::create_directories(fs::path(path).parent_path(), ec);
    // The main file goes last. Its presence at the new place is what ends the move, so a run
    // interrupted after the journals still finds the old settings.db and carries on next time.
    for (const char* suffix : {"-wal", "-shm", ""}) {
        fs::path from = old.string() + suffix;
        if (fs::exists(from, ec)) fs::rename(from, path + suffix, ec);
    }
}
}  // namespace

std::shared_ptr<ISettingsStore> PlayerPrefs::Store() {
    std::lock_guard lock(g_mutex);
    if (g_override) return g_override;
    std::string path = DefaultPath();
    if (!g_default || g_default->path() != path) {
        // Drops this reference before the files are touched. A caller still holding the shared
        // pointer keeps the old store open until it lets go.
        g_default.reset();
        MoveOldSettings(path);
        // Files of saves that were cut short by a kill in an earlier run.
        if (int n = TempFiles::RemoveStale(Paths::ConfigPath()); n > 0)
            Console::Info("settings: removed " + std::to_string(n) + " temporary file(s) left by unfinished saves");
        g_default = std::make_shared<SqliteSettingsStore>(path);
    }
    return g_default;
}

void PlayerPrefs::SetStore(std::shared_ptr<ISettingsStore> store) {
    std::lock_guard lock(g_mutex);
    g_override = std::move(store);
}

// Leaves an override in place; only the default store is dropped.
void PlayerPrefs::Close() {
    std::lock_guard lock(g_mutex);
    g_default.reset();
}

void PlayerPrefs::SetString(const std::string& key, const std::string& value) { Store()->Set(key, value); }
std::string PlayerPrefs::GetString(const std::string& key, const std::string& def) {
    auto v = Store()->Get(key);
    // A key stored with another type counts as missing: after SetInt("x", 5), GetString("x", "a")
    // returns "a".
    if (v)
        if (auto* s = std::get_if<std::string>(&*v)) return *s;
    return def;
}
void PlayerPrefs::SetInt(const std::string& key, int value) { Store()->Set(key, static_cast<int32_t>(value)); }
int PlayerPrefs::GetInt(const std::string& key, int def) {
    auto v = Store()->Get(key);
    if (v)
        if (auto* i = std::get_if<int32_t>(&*v)) return *i;
    return def;
}
void PlayerPrefs::SetFloat(const std::string& key, float value) { Store()->Set(key, value); }
float PlayerPrefs::GetFloat(const std::string& key, float def) {
    auto v = Store()->Get(key);
    if (v)
        if (auto* f = std::get_if<float>(&*v)) return *f;
    return def;
}
bool PlayerPrefs::HasKey(const std::string& key) { return Store()->Has(key); }
void PlayerPrefs::DeleteKey(const std::string& key) { Store()->Delete(key); }
void PlayerPrefs::DeleteAll() { Store()->DeleteAll(); }
void PlayerPrefs::Save() { Store()->Flush(); }

}  // namespace engine
