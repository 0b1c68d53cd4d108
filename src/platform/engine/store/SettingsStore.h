#pragma once
// The persisted key-value settings store behind PlayerPrefs.
// Values are typed (string, int, float); reading a key as another type yields the default.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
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

// SQLite in WAL mode, one durable transaction per Set. Reads come from a cache loaded at open.
// A database that cannot be opened or fails its integrity check is moved aside
// ("<file>.corrupt-<unix time>") with a logged error and a fresh one is started.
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
    std::mutex _mutex;
    std::unique_ptr<Db> _db;
    std::map<std::string, SettingValue> _cache;

    bool OpenAndLoad(std::string& error);
    void Exec(const char* sql);
};

}  // namespace engine
