#pragma once
// The persisted key-value settings store behind PlayerPrefs.
// Values are typed (string, int, float); reading a key as another type yields the default.
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <thread>
#include <variant>

namespace engine {

using SettingValue = std::variant<std::string, int32_t, float>;

class ISettingsStore {
public:
    virtual ~ISettingsStore() = default;
    virtual std::optional<SettingValue> Get(const std::string& key) = 0;
    virtual void Set(const std::string& key, const SettingValue& value) = 0;
    virtual bool Has(const std::string& key) = 0;
    virtual void Delete(const std::string& key) = 0;
    virtual void DeleteAll() = 0;
    virtual void Flush() {}
};

// In memory only: the test double.
class MemorySettingsStore : public ISettingsStore {
public:
    std::optional<SettingValue> Get(const std::string& key) override;
    void Set(const std::string& key, const SettingValue& value) override;
    bool Has(const std::string& key) override;
    void Delete(const std::string& key) override;
    void DeleteAll() override;

private:
    std::mutex _mutex;
    std::map<std::string, SettingValue> _values;
};

// SQLite in WAL mode (synchronous=FULL), one durable transaction per Set or Delete: when Set
// returns and no other program holds the database, the value survives the process being killed.
// Reads come from a cache loaded at open and never wait for a write in progress; writes are
// serialised, and the cache takes each value at once, in the order stored.
// A write never waits for another program's lock on the database (it would stall the frame that
// made it): while the database is locked, changes are kept in memory (reads see them), logged
// once, and written in order by a background thread that tries again, from 50 ms up to once a
// second, until the lock is gone; every Set, Delete and Flush also tries at once. Closing tries
// one last time, waiting up to a second, and logs what could not be stored.
// A database that cannot be opened or fails its integrity check is moved aside
// ("<file>.corrupt-<unix time>[-n]") with a logged error and a fresh one is started. One held
// locked by another process at open is left alone; then, as when no database can be made at all,
// the values are kept in memory for the run (logged).
// Safe to use from several threads.
class SqliteSettingsStore : public ISettingsStore {
public:
    explicit SqliteSettingsStore(std::string path);
    ~SqliteSettingsStore() override;

    std::optional<SettingValue> Get(const std::string& key) override;
    void Set(const std::string& key, const SettingValue& value) override;
    bool Has(const std::string& key) override;
    void Delete(const std::string& key) override;
    void DeleteAll() override;
    // Writes what is waiting (without waiting for a lock) and checkpoints the journal.
    void Flush() override;

    const std::string& path() const { return _path; }
    // Path the last corrupt database was moved to, if any.
    const std::string& movedAsidePath() const { return _movedAside; }
    // Changes not yet in the database (kept in memory while it is locked).
    size_t PendingWrites() const;

    static constexpr int FIRST_RETRY_MS = 50;
    static constexpr int LAST_RETRY_MS = 1000;
    static constexpr int CLOSE_WAIT_MS = 1000;

private:
    struct Db;
    // A change waiting to be written: a value, or none for a deletion.
    struct Change {
        std::optional<SettingValue> value;
        uint64_t generation = 0;
    };
    enum class WriteOutcome { Done, Busy };

    std::string _path;
    std::string _movedAside;
    std::mutex _dbMutex;                 // guards _db; held for the whole of a write
    mutable std::shared_mutex _cacheMutex;  // guards _cache; never held during disk I/O
    std::unique_ptr<Db> _db;
    std::map<std::string, SettingValue, std::less<>> _cache;

    mutable std::mutex _pendingMutex;  // guards what follows; taken before _cacheMutex, after _dbMutex
    std::map<std::string, Change> _pending;
    bool _clearAll = false;  // a DeleteAll waits, before the changes in _pending
    uint64_t _clearAllGeneration = 0;
    uint64_t _generation = 0;
    bool _blocked = false;  // the last attempt met another program's lock
    bool _stopping = false;
    std::condition_variable _wake;
    std::thread _retrier;

    bool OpenAndLoad(std::string& error);
    void MoveAside();
    // Writes every waiting change in one transaction; Busy when the database is locked.
    WriteOutcome WritePendingLocked();
    void WritePending();
    void RetryLoop();
};

}  // namespace engine
