/*
 * Stores string credentials by key, either in a hex-encoded file or in the desktop keyring through
 * libsecret. The facade at the end picks one of the two per data directory, unless a store was set
 * by hand. The file store reads its file once into a map, answers Get from that map and rewrites
 * the whole file on a change. Reads through the facade also move a string found in PlayerPrefs
 * into the chosen store. One mutex guards the facade's choice, another the file store's map.
 */
#include "platform/engine/store/CredentialStore.h"

#include <fcntl.h>
#include <libsecret/secret.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/engine/core/Console.h"
#include "platform/engine/core/Paths.h"
#include "platform/engine/store/PlayerPrefs.h"

namespace engine {
namespace fs = std::filesystem;

namespace {
// Load compares the first line with this exactly, so changing the text makes existing files be
// ignored.
constexpr const char* kFileHeader = "botblocks-credentials 1";

// Hex keeps spaces and line breaks in keys or values from breaking the line format: "A" plus a
// newline becomes "410a". The loop variable is unsigned so that bytes from 0x80 up still give an
// index of 0 to 15.
std::string ToHex(const std::string& s) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(s.size() * 2);
    for (unsigned char c : s) {
        out += kHex[c >> 4];
        out += kHex[c & 0x0F];
    }
    return out;
}

// Gives nothing for an odd length or a character that is not hex, and an empty string for empty
// input. "4a" becomes 4 << 4 | 10 = 74, the letter J.
std::optional<std::string> FromHex(const std::string& s) {
    if (s.size() % 2) return std::nullopt;
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    for (size_t i = 0; i < s.size(); i += 2) {
        int hi = nibble(s[i]), lo = nibble(s[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out += static_cast<char>(hi << 4 | lo);
    }
    return out;
}

// write may take only part of the data: if 60 of 100 bytes go out, the next round sends the other
// 40. On failure errno is left for the caller to report.
bool WriteAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}
}  // namespace

// ---- file ----

FileCredentialStore::FileCredentialStore(std::string path) : _path(std::move(path)) { Load(); }

void FileCredentialStore::Load() {
    struct stat st {};
    if (stat(_path.c_str(), &st) != 0) return;  // none yet
    // 077 covers the group and other bits: 0644 leaves 044 and is corrected, 0600 leaves 0.
    if ((st.st_mode & 077) != 0) {
        Console::Warning("credential file " + _path + " was readable by others; made private");
        if (chmod(_path.c_str(), S_IRUSR | S_IWUSR) != 0)
            Console::Error("credential file " + _path + ": " + std::strerror(errno));
    }
    std::ifstream in(_path, std::ios::binary);
    if (!in) {
        Console::Error("credential file " + _path + " cannot be read");
        return;
    }
    std::string line;
    if (!std::getline(in, line) || line != kFileHeader) {
        Console::Error("credential file " + _path + " is not in a known format; ignored");
        return;
    }
    int lineNo = 1;
    while (std::getline(in, line)) {
        ++lineNo;
        if (line.empty()) continue;
        // A line is the key, one space and the value. An empty value leaves the space at the end
        // of the line, which still decodes to an empty string.
        auto space = line.find(' ');
        auto key = space == std::string::npos ? std::nullopt : FromHex(line.substr(0, space));
        auto value = space == std::string::npos ? std::nullopt : FromHex(line.substr(space + 1));
        if (!key || !value) {
            Console::Error("credential file " + _path + ": line " + std::to_string(lineNo) + " is damaged; skipped");
            continue;
        }
        // If a key appears twice, the later line wins.
        _values[*key] = *value;
    }
}

bool FileCredentialStore::Save(const std::map<std::string, std::string>& values) {
    std::error_code ec;
    fs::path target(_path);
    fs::create_directories(target.parent_path(), ec);
    std::string text = std::string(kFileHeader) + "\n";
    for (const auto& [k, v] : values) text += ToHex(k) + " " + ToHex(v) + "\n";
    // The temporary file lies beside the target so that rename stays within one file system and
    // replaces the old file in one step. mkstemp writes the final name into tmp.
    std::string tmp = _path + ".tmp-XXXXXX";
    int fd = mkstemp(tmp.data());  // created 0600
    if (fd < 0) {
        Console::Error("credential file " + _path + ": cannot create a temporary file: " + std::strerror(errno));
        return false;
    }
    // The data is flushed before the rename, so the final name does not come to point at contents
    // still unwritten after a crash.
    bool ok = fchmod(fd, S_IRUSR | S_IWUSR) == 0 && WriteAll(fd, text) && fsync(fd) == 0;
    // Taken before close, which can overwrite errno.
    int err = errno;
    ok = close(fd) == 0 && ok;
    if (ok && rename(tmp.c_str(), _path.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        unlink(tmp.c_str());
        Console::Error("credential file " + _path + " cannot be written: " + std::strerror(err));
        return false;
    }
    // Flushing the directory makes the rename itself durable. Its result is not checked, as the
    // new file is already in place.
    int dir = open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return true;
}

std::optional<std::string> FileCredentialStore::Get(const std::string& key) {
    std::lock_guard lock(_mutex);
    auto it = _values.find(key);
    if (it == _values.end()) return std::nullopt;
    return it->second;
}

bool FileCredentialStore::Set(const std::string& key, const std::string& value) {
    std::lock_guard lock(_mutex);
    // The change is made on a copy and saved first, so after a failed write the map still holds
    // the old values.
    auto next = _values;
    next[key] = value;
    if (!Save(next)) return false;
    _values = std::move(next);
    return true;
}

bool FileCredentialStore::Delete(const std::string& key) {
    std::lock_guard lock(_mutex);
    // A key that is absent counts as deleted, without writing the file.
    if (_values.find(key) == _values.end()) return true;
    auto next = _values;
    next.erase(key);
    if (!Save(next)) return false;
    _values = std::move(next);
    return true;
}

// ---- Secret Service ----

namespace {
// Static, so the returned pointer stays valid. An entry is identified by scope and key together.
const SecretSchema* Schema() {
    static const SecretSchema schema = {
        "org.botblocks.Credential",
        SECRET_SCHEMA_NONE,
        {{"scope", SECRET_SCHEMA_ATTRIBUTE_STRING}, {"key", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return &schema;
}

// Takes ownership: the text is copied before the error is freed. Null is accepted, which Set needs
// when a store fails without an error.
std::string TakeError(GError* error) {
    std::string text = error && error->message ? error->message : "unknown error";
    if (error) g_error_free(error);
    return text;
}

// Calls a method of the bus daemon with a 1 s time-out.
GVariant* BusCall(GDBusConnection* bus, const char* method, GVariant* args) {
    // A failed call gives null and its error is dropped; callers take that as a no. A result
    // belongs to the caller, who must unref it.
    return g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                       method, args, nullptr, G_DBUS_CALL_FLAGS_NONE, 1000, nullptr, nullptr);
}
}  // namespace

SecretServiceCredentialStore::SecretServiceCredentialStore(std::string scope) : _scope(std::move(scope)) {}

bool SecretServiceCredentialStore::Available() {
    // Without a session bus address GLib may try to launch one: do not go there.
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (!address || !*address) return false;
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!bus) {
        if (error) g_error_free(error);
        return false;
    }
    bool found = false;
    if (GVariant* r = BusCall(bus, "NameHasOwner", g_variant_new("(s)", "org.freedesktop.secrets"))) {
        gboolean owned = FALSE;
        g_variant_get(r, "(b)", &owned);
        found = owned;
        g_variant_unref(r);
    }
    // A service that is not running still counts if the bus can start it on demand.
    if (!found) {
        if (GVariant* r = BusCall(bus, "ListActivatableNames", nullptr)) {
            GVariantIter* iter = nullptr;
            const char* name = nullptr;
            // "&s" borrows each name from r, so r is released only after the loop, and leaving the
            // loop early leaves no string to free.
            g_variant_get(r, "(as)", &iter);
            while (!found && g_variant_iter_loop(iter, "&s", &name)) found = std::strcmp(name, "org.freedesktop.secrets") == 0;
            g_variant_iter_free(iter);
            g_variant_unref(r);
        }
    }
    g_object_unref(bus);
    return found;
}

std::optional<std::string> SecretServiceCredentialStore::Get(const std::string& key) {
    GError* error = nullptr;
    gchar* value = secret_password_lookup_sync(Schema(), nullptr, &error, "scope", _scope.c_str(), "key", key.c_str(), nullptr);
    if (error) {
        Console::Error("keyring: cannot read " + key + ": " + TakeError(error));
        return std::nullopt;
    }
    // Null without an error means there is no such entry.
    if (!value) return std::nullopt;
    std::string out(value);
    secret_password_free(value);
    return out;
}

bool SecretServiceCredentialStore::Set(const std::string& key, const std::string& value) {
    GError* error = nullptr;
    std::string label = "botblocks " + key;
    gboolean ok = secret_password_store_sync(Schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), value.c_str(), nullptr,
                                             &error, "scope", _scope.c_str(), "key", key.c_str(), nullptr);
    if (!ok || error) {
        Console::Error("keyring: cannot store " + key + ": " + TakeError(error));
        return false;
    }
    return true;
}

bool SecretServiceCredentialStore::Delete(const std::string& key) {
    GError* error = nullptr;
    // Whether something was removed is not looked at: only an error is a failure, so an absent key
    // succeeds as in the file store.
    secret_password_clear_sync(Schema(), nullptr, &error, "scope", _scope.c_str(), "key", key.c_str(), nullptr);
    if (error) {
        Console::Error("keyring: cannot delete " + key + ": " + TakeError(error));
        return false;
    }
    return true;
}

// ---- facade ----

namespace {
std::mutex g_mutex;
std::shared_ptr<ICredentialStore> g_override;
std::shared_ptr<ICredentialStore> g_default;
std::string g_defaultDir;
}  // namespace

std::shared_ptr<ICredentialStore> CredentialStore::Store() {
    std::lock_guard lock(g_mutex);
    if (g_override) return g_override;
    std::string dir = Paths::PersistentDataPath();
    // Chosen again when the data directory changes, since the directory is the keyring scope or
    // the place of the file.
    if (!g_default || g_defaultDir != dir) {
        const char* forced = std::getenv("BOTBLOCKS_CREDENTIALS");
        std::string choice = forced ? forced : "";
        // "secret" takes the keyring without probing and "file" takes the file; an unset variable
        // or another value probes the session bus.
        bool secret = choice == "secret" || (choice != "file" && SecretServiceCredentialStore::Available());
        if (secret)
            g_default = std::make_shared<SecretServiceCredentialStore>(dir);
        else
            g_default = std::make_shared<FileCredentialStore>(dir + "/credentials");
        g_defaultDir = dir;
    }
    return g_default;
}

void CredentialStore::SetStore(std::shared_ptr<ICredentialStore> store) {
    std::lock_guard lock(g_mutex);
    // Null goes back to the default store.
    g_override = std::move(store);
}

void CredentialStore::Close() {
    std::lock_guard lock(g_mutex);
    // The next Store call chooses afresh, and a file store then reads its file again. An override
    // stays in force.
    g_default.reset();
    g_defaultDir.clear();
}

std::optional<std::string> CredentialStore::GetOrMove(const std::shared_ptr<ICredentialStore>& store, const std::string& key) {
    if (auto v = store->Get(key)) {
        if (PlayerPrefs::HasKey(key)) PlayerPrefs::DeleteKey(key);  // a stale plain copy
        return v;
    }
    auto plain = PlayerPrefs::Store()->Get(key);
    if (!plain) return std::nullopt;
    // Only strings are moved; a setting of another type stays where it is and reads as absent.
    auto* text = std::get_if<std::string>(&*plain);
    if (!text) return std::nullopt;
    std::string value = *text;
    // If Set fails, the value is still returned and the plain copy remains, so the next read tries
    // again.
    if (store->Set(key, value)) PlayerPrefs::DeleteKey(key);  // only once it is safe elsewhere
    return value;
}

std::string CredentialStore::GetString(const std::string& key, const std::string& def) {
    auto v = GetOrMove(Store(), key);
    return v ? *v : def;
}

void CredentialStore::SetString(const std::string& key, const std::string& value) {
    if (Store()->Set(key, value) && PlayerPrefs::HasKey(key)) PlayerPrefs::DeleteKey(key);
}

// Asking also moves a plain copy, just as reading does.
bool CredentialStore::HasKey(const std::string& key) { return GetOrMove(Store(), key).has_value(); }

void CredentialStore::DeleteKey(const std::string& key) {
    Store()->Delete(key);
    // Without this, the next read would move a remaining plain copy back into the store.
    PlayerPrefs::DeleteKey(key);
}

void CredentialStore::MoveFromSettings(const std::vector<std::string>& keys) {
    auto store = Store();
    for (const auto& key : keys) GetOrMove(store, key);
}

}  // namespace engine
