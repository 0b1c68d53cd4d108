#pragma once
// RunSettings: settings that hold for this run only. Installed over the persisted store, it
// answers the keys it was given from memory (writes to them stay in memory too) and passes every
// other key through to the persisted store. The app's command line uses it to point the robot
// addresses and ports at a virtual robot without changing what the user has stored.
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/engine/store/SettingsStore.h"
#include "platform/host/HostSettings.h"
#include "platform/host/NetSettingDefaults.h"

namespace app {

class RunSettings : public engine::ISettingsStore {
public:
    explicit RunSettings(std::shared_ptr<engine::ISettingsStore> persisted);

    // Sets a run-only value. Text that reads wholly as an integer is stored as an integer (ports).
    void Override(const std::string& key, const std::string& text);
    bool IsOverridden(const std::string& key) const;
    // Every robot address setting at `address` (discovery, this machine's own address, the host's
    // robot address): with 127.0.0.1 nothing leaves this machine.
    void PointAtRobot(const std::string& address);
    static constexpr const char* ROBOT_ADDRESS_KEYS[] = {hostactivity::NetSettingDefaults::BROADCAST_ADDRESS.key,
                                                         hostactivity::NetSettingDefaults::LOCAL_IP.key,
                                                         hostactivity::HostSettings::ROBOT_ADDRESS_KEY};

    // Installs a RunSettings over the store PlayerPrefs uses now and returns it (the one already
    // installed, if any); Uninstall goes back to PlayerPrefs' own store.
    static std::shared_ptr<RunSettings> Install();
    static void Uninstall();

    std::optional<engine::SettingValue> Get(const std::string& key) override;
    void Set(const std::string& key, const engine::SettingValue& value) override;
    bool Has(const std::string& key) override;
    void Delete(const std::string& key) override;
    void DeleteAll() override;
    void Flush() override { _persisted->Flush(); }

private:
    std::shared_ptr<engine::ISettingsStore> _persisted;
    mutable std::mutex _mutex;
    std::map<std::string, engine::SettingValue> _values;
};

}  // namespace app
