/*
 * Keeps typed settings in a map, either in memory alone or backed by a SQLite file. In the SQLite
 * store a change goes first into the cache that serves reads, then into a queue of pending
 * changes, and WritePending carries the queue to the database in one transaction. When another
 * program holds the lock the queue stays, and a background thread started on demand repeats the
 * attempt. Locks are taken in the order _dbMutex, _pendingMutex, _cacheMutex; taking them the
 * other way round can deadlock. A null _db means the store runs from memory only.
 */
#include "platform/engine/store/SettingsStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <stdexcept>

#include "platform/engine/core/Console.h"

namespace engine {
namespace fs = std::filesystem;

// ---- memory ----

std::optional<SettingValue> MemorySettingsStore::Get(const std::string& key) {
    std::lock_guard lock(_mutex);
    auto it = _values.find(key);
    if (it == _values.end()) return std::nullopt;
    return it->second;
}
void MemorySettingsStore::Set(const std::string& key, const SettingValue& value) {
    std::lock_guard lock(_mutex);
    _values[key] = value;
}
bool MemorySettingsStore::Has(const std::string& key) {
    std::lock_guard lock(_mutex);
    return _values.count(key) != 0;
}
void MemorySettingsStore::Delete(const std::string& key) {
    std::lock_guard lock(_mutex);
    _values.erase(key);
}
void MemorySettingsStore::DeleteAll() {
    std::lock_guard lock(_mutex);
    _values.clear();
}

// ---- sqlite ----

struct SqliteSettingsStore::Db {
    sqlite3* db = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* remove = nullptr;
    // Statements are finalized first because sqlite3_close refuses to close a connection that
    // still has prepared statements.
    ~Db() {
        if (upsert) sqlite3_finalize(upsert);
        if (remove) sqlite3_finalize(remove);
        if (db) sqlite3_close(db);
    }
};

namespace {
// These numbers are written to the type column, so changing one would make rows in existing
// databases load as the wrong type.
enum : int { kString = 0, kInt = 1, kFloat = 2 };
}

SqliteSettingsStore::SqliteSettingsStore(std::string path) : _path(std::move(path)) {
    std::error_code ec;
    fs::create_directories(fs::path(_path).parent_path(), ec);
    std::string error;
    if (OpenAndLoad(error)) return;
    // The low byte is the primary result code: an extended code such as 517 (SQLITE_BUSY_SNAPSHOT)
    // becomes 5, SQLITE_BUSY. The code must be read before _db is reset, since it lives in the
    // connection.
    int code = _db && _db->db ? (sqlite3_errcode(_db->db) & 0xFF) : SQLITE_CANTOPEN;
    // Closes the connection before the file is renamed, and leaves _db null for the memory-only
    // case. The cache is cleared too, as the load may have failed after some rows were taken in.
    _db.reset();
    _cache.clear();
    if (code == SQLITE_BUSY || code == SQLITE_LOCKED) {
        // Held by another process: the file is sound, so leave it alone.
        Console::Error("settings database " + _path + " is in use (" + error + "); settings kept in memory only");
        return;
    }
    // Unreadable or corrupt: keep the old file for inspection and start a fresh one.
    MoveAside();
    Console::Error("settings database " + _path + " could not be read (" + error + "); moved to " + _movedAside +
                   " and started a new one");
    std::string again;
    if (!OpenAndLoad(again)) {
        _db.reset();
        _cache.clear();
        Console::Error("settings database " + _path + " cannot be created (" + again + "); settings kept in memory only");
    }
}

// Expects the connection to be closed already. The name carries the Unix time; if that name is
// taken, as when two databases are set aside within one second, "-1", "-2" and so on are tried.
void SqliteSettingsStore::MoveAside() {
    std::error_code ec;
    std::string base = _path + ".corrupt-" + std::to_string(std::time(nullptr));
    _movedAside = base;
    for (int n = 1; fs::exists(_movedAside, ec) && n < 1000; ++n) _movedAside = base + "-" + std::to_string(n);
    fs::rename(_path, _movedAside, ec);
    if (ec) fs::remove_all(_path, ec);  // cannot keep it: at least do not trip over it again
    // The journal files belong to the old database: keep them beside it.
    for (const char* suffix : {"-wal", "-shm"}) {
        // A separate error code for each journal file keeps one failure from affecting the other.
        // A journal that cannot be moved is removed, because SQLite would otherwise find it beside
        // the new database of the same name.
        std::error_code e2;
        if (fs::exists(_path + suffix, e2)) fs::rename(_path + suffix, _movedAside + suffix, e2);
        if (e2) fs::remove(_path + suffix, e2);
    }
}

SqliteSettingsStore::~SqliteSettingsStore() {
    {
        // The flag is set under the mutex the retry thread waits with, so the thread cannot miss
        // the wake-up between its check and its wait.
        std::lock_guard lock(_pendingMutex);
        _stopping = true;
    }
    _wake.notify_all();
    // Joined before _dbMutex is taken: the thread may be inside WritePending waiting for that
    // mutex, and joining while holding it would deadlock.
    if (_retrier.joinable()) _retrier.join();
    std::lock_guard db(_dbMutex);
    if (!_db || !_db->db || PendingWrites() == 0) return;
    // Closing: the last chance for changes that met a lock, so wait for it a little.
    sqlite3_busy_timeout(_db->db, CLOSE_WAIT_MS);
    if (WritePendingLocked() == WriteOutcome::Busy)
        Console::Error("settings database " + _path + " is still locked by another program; " + std::to_string(PendingWrites()) +
                       " change(s) could not be stored");
}

// Opens the file, checks it, fills the cache and prepares the two write statements. On false,
// error holds the reason, while _db and _cache may be half filled; the constructor reads the error
// code from _db and then resets both.
bool SqliteSettingsStore::OpenAndLoad(std::string& error) {
    _db = std::make_unique<Db>();
    if (sqlite3_open_v2(_path.c_str(), &_db->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        // SQLite usually hands back a connection even when opening fails; it stays in _db so that
        // its message can be read and it gets closed.
        error = _db->db ? sqlite3_errmsg(_db->db) : "open failed";
        return false;
    }
    // Opening may wait up to five seconds for another program's lock, unlike later writes.
    sqlite3_busy_timeout(_db->db, 5000);
    auto exec = [&](const char* sql) {
        char* msg = nullptr;
        if (sqlite3_exec(_db->db, sql, nullptr, nullptr, &msg) != SQLITE_OK) {
            error = msg ? msg : "sql failed";
            sqlite3_free(msg);
            return false;
        }
        return true;
    };
    if (!exec("PRAGMA journal_mode=WAL;") || !exec("PRAGMA synchronous=FULL;") ||
        !exec("CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY, type INTEGER NOT NULL, value);"))
        return false;
    sqlite3_stmt* check = nullptr;
    if (sqlite3_prepare_v2(_db->db, "PRAGMA quick_check;", -1, &check, nullptr) != SQLITE_OK) {
        error = sqlite3_errmsg(_db->db);
        return false;
    }
    // A sound database answers with a single row "ok"; other text in the first row describes
    // damage.
    bool ok = sqlite3_step(check) == SQLITE_ROW && sqlite3_column_text(check, 0) &&
              std::string(reinterpret_cast<const char*>(sqlite3_column_text(check, 0))) == "ok";
    sqlite3_finalize(check);
    if (!ok) {
        error = "integrity check failed";
        return false;
    }
    sqlite3_stmt* all = nullptr;
    if (sqlite3_prepare_v2(_db->db, "SELECT key, type, value FROM prefs;", -1, &all, nullptr) != SQLITE_OK) {
        error = sqlite3_errmsg(_db->db);
        return false;
    }
    int rc;
    while ((rc = sqlite3_step(all)) == SQLITE_ROW) {
        auto* keyText = reinterpret_cast<const char*>(sqlite3_column_text(all, 0));
        if (!keyText) continue;  // not a row this store wrote
        // The length comes from SQLite rather than from a terminating zero, so keys containing
        // zero bytes survive a reload.
        std::string key(keyText, static_cast<size_t>(sqlite3_column_bytes(all, 0)));
        int type = sqlite3_column_int(all, 1);
        if (type == kInt)
            _cache[key] = static_cast<int32_t>(sqlite3_column_int(all, 2));
        else if (type == kFloat)
            _cache[key] = static_cast<float>(sqlite3_column_double(all, 2));
        else {
            // The text is fetched before its byte count, since the fetch may convert the value and
            // change its length. A NULL value gives length 0 and loads as an empty string. Type
            // numbers other than kInt and kFloat also end up here.
            auto* text = reinterpret_cast<const char*>(sqlite3_column_text(all, 2));
            _cache[key] = std::string(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(all, 2)));
        }
    }
    sqlite3_finalize(all);
    // Anything but SQLITE_DONE means reading broke off early; accepting it would make the unread
    // settings look absent.
    if (rc != SQLITE_DONE) {
        error = sqlite3_errmsg(_db->db);
        return false;
    }
    if (sqlite3_prepare_v2(_db->db, "INSERT OR REPLACE INTO prefs (key, type, value) VALUES (?, ?, ?);", -1,
                           &_db->upsert, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(_db->db, "DELETE FROM prefs WHERE key = ?;", -1, &_db->remove, nullptr) != SQLITE_OK) {
        error = sqlite3_errmsg(_db->db);
        return false;
    }
    // From here on a lock held by another program is never waited for (see WritePending).
    sqlite3_busy_timeout(_db->db, 0);
    return true;
}

// Takes only the cache lock, so a reader is not held up by a slow transaction.
std::optional<SettingValue> SqliteSettingsStore::Get(const std::string& key) {
    std::shared_lock lock(_cacheMutex);
    auto it = _cache.find(key);
    if (it == _cache.end()) return std::nullopt;
    return it->second;
}

// The cache and the queue are changed under one hold of _pendingMutex, so two threads setting the
// same key leave the same winner in both. That mutex is released before WritePending, which takes
// _dbMutex first.
void SqliteSettingsStore::Set(const std::string& key, const SettingValue& value) {
    {
        std::lock_guard pending(_pendingMutex);
        {
            std::unique_lock cache(_cacheMutex);
            _cache[key] = value;
        }
        if (!_db) return;  // kept in memory for the run
        // There is one entry per key, so setting a key to 1, 2 and 3 during a lock writes only 3.
        // The generation tells this change from an earlier one that may be in the middle of being
        // written.
        _pending[key] = Change{value, ++_generation};
    }
    WritePending();
}

bool SqliteSettingsStore::Has(const std::string& key) {
    std::shared_lock lock(_cacheMutex);
    return _cache.find(key) != _cache.end();
}

void SqliteSettingsStore::Delete(const std::string& key) {
    {
        std::lock_guard pending(_pendingMutex);
        {
            std::unique_lock cache(_cacheMutex);
            _cache.erase(key);
        }
        if (!_db) return;
        // An empty value stands for a deletion and replaces a waiting Set of the same key.
        _pending[key] = Change{std::nullopt, ++_generation};
    }
    WritePending();
}

void SqliteSettingsStore::DeleteAll() {
    {
        std::lock_guard pending(_pendingMutex);
        {
            std::unique_lock cache(_cacheMutex);
            _cache.clear();
        }
        if (!_db) return;
        // Waiting changes are dropped because the clearing would erase them anyway. Later ones
        // queue up behind it: Set a, DeleteAll, Set b ends as a DELETE of all rows followed by an
        // insert of b.
        _pending.clear();
        _clearAll = true;
        _clearAllGeneration = ++_generation;
    }
    WritePending();
}

void SqliteSettingsStore::Flush() {
    WritePending();
    std::lock_guard db(_dbMutex);
    // A passive checkpoint copies what it can from the journal without waiting for other readers
    // or writers.
    if (_db && _db->db) sqlite3_wal_checkpoint_v2(_db->db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
}

size_t SqliteSettingsStore::PendingWrites() const {
    std::lock_guard lock(_pendingMutex);
    return _pending.size() + (_clearAll ? 1 : 0);
}

// Makes one attempt and records whether it met a lock. The two flags catch only the change between
// blocked and free, so a lock that lasts through many attempts is logged once when it begins and
// once when it ends.
void SqliteSettingsStore::WritePending() {
    std::lock_guard db(_dbMutex);
    if (!_db || !_db->db) return;
    const WriteOutcome outcome = WritePendingLocked();
    bool nowBlocked = false, nowFree = false;
    {
        std::lock_guard lock(_pendingMutex);
        if (outcome == WriteOutcome::Busy) {
            nowBlocked = !_blocked;
            _blocked = true;
            // The thread is created at the first lock met and then reused until the destructor; a
            // store that never meets one has no thread.
            if (!_retrier.joinable() && !_stopping) _retrier = std::thread([this] { RetryLoop(); });
        } else {
            nowFree = _blocked;
            _blocked = false;
        }
    }
    _wake.notify_all();
    if (nowBlocked)
        Console::Warning("settings database " + _path +
                         " is locked by another program; changes are kept in memory and written once it is free");
    if (nowFree) Console::Info("settings database " + _path + " is free again; the changes kept in memory are written");
}

// The caller must hold _dbMutex. The queue is copied rather than emptied, so a Busy result needs
// no restoring, and other threads can go on queuing changes during the disk work.
SqliteSettingsStore::WriteOutcome SqliteSettingsStore::WritePendingLocked() {
    std::vector<std::pair<std::string, Change>> changes;
    bool clearAll = false;
    uint64_t clearAllGeneration = 0;
    {
        std::lock_guard lock(_pendingMutex);
        if (_pending.empty() && !_clearAll) return WriteOutcome::Done;
        changes.assign(_pending.begin(), _pending.end());
        clearAll = _clearAll;
        clearAllGeneration = _clearAllGeneration;
    }
    sqlite3* db = _db->db;
    auto isBusy = [](int rc) { return (rc & 0xFF) == SQLITE_BUSY || (rc & 0xFF) == SQLITE_LOCKED; };
    auto exec = [&](const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); };
    // IMMEDIATE asks for the write lock at the start, so a competing writer normally shows up
    // here, before any row has been changed.
    int rc = exec("BEGIN IMMEDIATE;");
    if (isBusy(rc)) return WriteOutcome::Busy;
    bool busy = false;
    if (rc != SQLITE_OK) {
        Console::Error("settings: cannot write to " + _path + ": " + sqlite3_errmsg(db));
    } else {
        if (clearAll) {
            rc = exec("DELETE FROM prefs;");
            if (isBusy(rc))
                busy = true;
            else if (rc != SQLITE_OK)
                Console::Error(std::string("settings: cannot delete all: ") + sqlite3_errmsg(db));
        }
        // A row that fails for a reason other than a lock is logged and the rest still go in; a
        // lock ends the loop and undoes the whole transaction.
        for (size_t n = 0; n < changes.size() && !busy; ++n) {
            const std::string& key = changes[n].first;
            const auto& value = changes[n].second.value;
            sqlite3_stmt* s = value ? _db->upsert : _db->remove;
            sqlite3_reset(s);
            // SQLITE_TRANSIENT makes SQLite take its own copy of the bytes. The explicit length
            // keeps embedded zero bytes.
            sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
            if (value) {
                if (auto* str = std::get_if<std::string>(&*value)) {
                    sqlite3_bind_int(s, 2, kString);
                    sqlite3_bind_text(s, 3, str->data(), static_cast<int>(str->size()), SQLITE_TRANSIENT);
                } else if (auto* i = std::get_if<int32_t>(&*value)) {
                    sqlite3_bind_int(s, 2, kInt);
                    sqlite3_bind_int(s, 3, *i);
                } else {
                    sqlite3_bind_int(s, 2, kFloat);
                    sqlite3_bind_double(s, 3, std::get<float>(*value));
                }
            }
            rc = sqlite3_step(s);
            if (isBusy(rc))
                busy = true;
            else if (rc != SQLITE_DONE)
                Console::Error("settings: cannot " + std::string(value ? "store " : "delete ") + key + ": " + sqlite3_errmsg(db));
            // Resetting ends the statement's run, and clearing the bindings stops one row's values
            // from being carried into the next use of the statement.
            sqlite3_reset(s);
            sqlite3_clear_bindings(s);
        }
        if (!busy) {
            rc = exec("COMMIT;");
            if (isBusy(rc))
                busy = true;
            else if (rc != SQLITE_OK)
                Console::Error("settings: cannot write to " + _path + ": " + sqlite3_errmsg(db));
        }
        // Autocommit is off while a transaction is open, which is so after a lock in mid-write or
        // a COMMIT that did not go through. Left open, it would make the next BEGIN fail.
        if (sqlite3_get_autocommit(db) == 0) exec("ROLLBACK;");
    }
    if (busy) return WriteOutcome::Busy;
    // Written (or failed for good and logged): what changed again meanwhile waits for the next write.
    std::lock_guard lock(_pendingMutex);
    // An entry goes only if it is still the one that was copied. If generation 7 was written while
    // another thread set the key again as 8, the entry stays for the next attempt.
    for (const auto& [key, change] : changes)
        if (auto it = _pending.find(key); it != _pending.end() && it->second.generation == change.generation) _pending.erase(it);
    if (clearAll && _clearAllGeneration == clearAllGeneration) _clearAll = false;
    return WriteOutcome::Done;
}

// Waits grow 50, 100, 200, 400, 800 and then 1000 ms while the lock lasts, and start again at 50
// once a write gets through.
void SqliteSettingsStore::RetryLoop() {
    int delay = FIRST_RETRY_MS;
    std::unique_lock lock(_pendingMutex);
    while (!_stopping) {
        // With nothing blocked there is nothing to time, so the thread sleeps until notified. The
        // loop checks the state again after every wake-up, including spurious ones.
        if (!_blocked || (_pending.empty() && !_clearAll)) {
            delay = FIRST_RETRY_MS;
            _wake.wait(lock);
            continue;
        }
        // The predicate looks at _stopping alone, so notifications from other write attempts do
        // not cut the delay short, while closing does.
        if (_wake.wait_for(lock, std::chrono::milliseconds(delay), [this] { return _stopping; })) break;
        // WritePending takes _dbMutex before _pendingMutex; calling it with this lock held would
        // reverse the order and lock the same mutex twice.
        lock.unlock();
        WritePending();
        lock.lock();
        delay = _blocked ? std::min(delay * 2, LAST_RETRY_MS) : FIRST_RETRY_MS;
    }
}

}  // namespace engine
