/*
 * Layers an in-memory map over another settings store. A key's presence in the map decides where
 * reads and writes go, and only Override adds keys to it. The mutex guards the map alone and is
 * released before each call into the persisted store, which must not be null.
 */
#include "app/RunSettings.h"

#include <charconv>

#include "platform/engine/store/PlayerPrefs.h"

namespace app {

RunSettings::RunSettings(std::shared_ptr<engine::ISettingsStore> persisted) : _persisted(std::move(persisted)) {}

void RunSettings::Override(const std::string& key, const std::string& text) {
    int32_t n = 0;
    const char* end = text.data() + text.size();
    // The whole text must parse as a 32-bit integer. "8080" is stored as the number 8080; "12ab"
    // stops at the a and stays text, as does "3000000000", which overflows.
    auto [p, ec] = std::from_chars(text.data(), end, n);
    std::lock_guard lock(_mutex);
    if (!text.empty() && ec == std::errc() && p == end)
        _values[key] = n;
    else
        _values[key] = text;
}

bool RunSettings::IsOverridden(const std::string& key) const {
    std::lock_guard lock(_mutex);
    return _values.count(key) != 0;
}

void RunSettings::PointAtRobot(const std::string& address) {
    for (const char* key : ROBOT_ADDRESS_KEYS) Override(key, address);
}

std::shared_ptr<RunSettings> RunSettings::Install() {
    auto current = engine::PlayerPrefs::Store();
    // Returning the installed one prevents a second layer, and keeps the overrides already made.
    if (auto already = std::dynamic_pointer_cast<RunSettings>(current)) return already;
    auto run = std::make_shared<RunSettings>(current);
    engine::PlayerPrefs::SetStore(run);
    return run;
}

void RunSettings::Uninstall() {
    // Does nothing when some other store is in place, so it cannot remove a store it did not
    // install.
    if (!std::dynamic_pointer_cast<RunSettings>(engine::PlayerPrefs::Store())) return;
    engine::PlayerPrefs::SetStore(nullptr);
}

std::optional<engine::SettingValue> RunSettings::Get(const std::string& key) {
    {
        std::lock_guard lock(_mutex);
        if (auto it = _values.find(key); it != _values.end()) return it->second;
    }
    return _persisted->Get(key);
}

void RunSettings::Set(const std::string& key, const engine::SettingValue& value) {
    {
        std::lock_guard lock(_mutex);
        if (auto it = _values.find(key); it != _values.end()) {
            it->second = value;
            return;
        }
    }
    _persisted->Set(key, value);
}

bool RunSettings::Has(const std::string& key) {
    if (IsOverridden(key)) return true;
    return _persisted->Has(key);
}

// Unlike Set, this reaches both layers: dropping only the override would let the stored value show
// through again.
void RunSettings::Delete(const std::string& key) {
    {
        std::lock_guard lock(_mutex);
        _values.erase(key);
    }
    _persisted->Delete(key);
}

void RunSettings::DeleteAll() {
    {
        std::lock_guard lock(_mutex);
        _values.clear();
    }
    _persisted->DeleteAll();
}

}  // namespace app
