#pragma once
// Protected storage for secrets (the per-network Wi-Fi passwords, kept under SSID + "_password").
//
// CredentialStore mirrors PlayerPrefs for string values. Behind it:
//   SecretServiceCredentialStore  the desktop keyring through libsecret, used when a Secret
//                                 Service answers on the session bus (checked with a bounded
//                                 wait); entries are scoped by the persistent data directory;
//   FileCredentialStore           otherwise: "<persistent data dir>/credentials" readable and
//                                 writable by the user only (0600), replaced atomically on
//                                 every change.
// BOTBLOCKS_CREDENTIALS=file or =secret forces one of them.
//
// Moving plain values: a key missing from the protected store but present as a string in the
// settings store (an older version kept it there) is read once, written to the protected
// store and, once that succeeded, deleted from the settings store. SetString and DeleteKey
// also remove any plain copy. Any thread.
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class ICredentialStore {
public:
    virtual ~ICredentialStore() = default;
    virtual std::optional<std::string> Get(const std::string& key) = 0;
    // False when the value could not be stored (the error is logged).
    virtual bool Set(const std::string& key, const std::string& value) = 0;
    virtual bool Delete(const std::string& key) = 0;
    virtual std::string Kind() const = 0;
};

class FileCredentialStore : public ICredentialStore {
public:
    explicit FileCredentialStore(std::string path);
    std::optional<std::string> Get(const std::string& key) override;
    bool Set(const std::string& key, const std::string& value) override;
    bool Delete(const std::string& key) override;
    std::string Kind() const override { return "file"; }
    const std::string& path() const { return _path; }

private:
    std::string _path;
    std::mutex _mutex;
    std::map<std::string, std::string> _values;

    void Load();
    bool Save(const std::map<std::string, std::string>& values);
};

class SecretServiceCredentialStore : public ICredentialStore {
public:
    // scope: what tells this installation's entries apart (the persistent data directory).
    explicit SecretServiceCredentialStore(std::string scope);
    // Whether a Secret Service answers on the session bus (waits at most ~1 s).
    static bool Available();
    std::optional<std::string> Get(const std::string& key) override;
    bool Set(const std::string& key, const std::string& value) override;
    bool Delete(const std::string& key) override;
    std::string Kind() const override { return "secret-service"; }

private:
    std::string _scope;
};

class CredentialStore {
public:
    static std::string GetString(const std::string& key, const std::string& def = "");
    static void SetString(const std::string& key, const std::string& value);
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    // Moves the plain values of these keys out of the settings store now (each one once).
    static void MoveFromSettings(const std::vector<std::string>& keys);

    // Replaces the backing store (a test double); nullptr returns to the default.
    static void SetStore(std::shared_ptr<ICredentialStore> store);
    static std::shared_ptr<ICredentialStore> Store();
    // Forgets the default store; the next call chooses and opens it again.
    static void Close();

private:
    static std::optional<std::string> GetOrMove(const std::shared_ptr<ICredentialStore>& store, const std::string& key);
};

}  // namespace engine
