#pragma once
// The persisted key-value settings store behind PlayerPrefs.
// Values are typed (string, int, float); reading a key as another type yields the default.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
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
// returns, the value survives the process being killed. Reads come from a cache loaded at open
// and never wait for a write in progress; writes are serialised, and the cache takes each value
// once it is stored, in the order stored.
// A database that cannot be opened or fails its integrity check is moved aside
// ("<file>.corrupt-<unix time>[-n]") with a logged error and a fresh one is started. One held
// locked by another process is left alone; then, as when no database can be made at all, the
// values are kept in memory for the run (logged).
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
    void Flush() override;

    const std::string& path() const { return _path; }
    // Path the last corrupt database was moved to, if any.
    const std::string& movedAsidePath() const { return _movedAside; }

private:
    struct Db;
    std::string _path;
    std::string _movedAside;
    std::mutex _dbMutex;                 // guards _db; held for the whole of a write
    mutable std::shared_mutex _cacheMutex;  // guards _cache; never held during disk I/O
    std::unique_ptr<Db> _db;
    std::map<std::string, SettingValue, std::less<>> _cache;

    bool OpenAndLoad(std::string& error);
    void MoveAside();
};

}  // namespace engine
