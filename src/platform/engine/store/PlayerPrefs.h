#pragma once
// PlayerPrefs: the app's persisted settings ("password", "SSID", "res_verson", ...).
// Backed by SQLite at <settings dir>/settings.db (engine::Paths::ConfigPath), opened on first use and reopened when
// the persistent data directory changes (each test gets its own). SetStore replaces the backing
// store (a test double); SetStore(nullptr) returns to the default.
#include <memory>
#include <string>

#include "platform/engine/store/SettingsStore.h"

namespace engine {

class PlayerPrefs {
public:
    static void SetString(const std::string& key, const std::string& value);
    static std::string GetString(const std::string& key, const std::string& def = "");
    static void SetInt(const std::string& key, int value);
    static int GetInt(const std::string& key, int def = 0);
    static void SetFloat(const std::string& key, float value);
    static float GetFloat(const std::string& key, float def = 0.0f);
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    static void Save();

    static void SetStore(std::shared_ptr<ISettingsStore> store);
    // The store in use (opening the default one if needed).
    static std::shared_ptr<ISettingsStore> Store();
    // Closes the default store; the next call opens it again.
    static void Close();
};

}  // namespace engine
