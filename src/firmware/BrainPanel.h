#pragma once
// BrainPanel: a scene component that drives the interval timers (TimerManager: Init when
// started, Update every frame, UnInit when destroyed) and offers the scripts two web requests:
// the controller version check against the administration service, answered through onUpgrade
// (newer firmware available), onUpgradeNew (current) or onUpgradeNetError (the check failed),
// and a JSON request whose "ans" text is handed to a callback (none on failure).
//
// The version query goes to "stm_version_host" (a setting: scheme, host and port; default the
// administration host on port 81) + "/api/stm?series={0}&verName={1}". Frame-loop thread only.
#include <functional>
#include <optional>
#include <string>

#include "platform/engine/core/CallbackList.h"
#include "platform/engine/scene/Component.h"

namespace firmware {

class BrainPanel : public engine::Component {
public:
    static constexpr const char* STM_VERSION_HOST_KEY = "stm_version_host";
    static constexpr const char* STM_VERSION_PATH = "/api/stm?series={0}&verName={1}";

    std::string Stm32VersionJsonUrl;
    engine::CallbackList<void()> onUpgrade;
    engine::CallbackList<void()> onUpgradeNew;
    engine::CallbackList<void()> onUpgradeNetError;

    static BrainPanel* Instance() { return _instance; }

    BrainPanel();
    ~BrainPanel() override;

    // Starts the check (the robot type is not used); always true.
    bool StartCheckStm32Version(int robotType);
    std::string GetRobotSeries(int robotType) const { (void)robotType; return "W0"; }
    void RequestToJson(const std::string& url, std::function<void(const std::optional<std::string>&)> onFinished);

    // The default version host: the administration host's scheme and name, port 81.
    static std::string DefaultStmVersionHost();

    void Start() override;
    void Update() override;
    void OnDestroy() override;
    unsigned UpdateMask() const override { return kUpdate; }

private:
    static inline BrainPanel* _instance = nullptr;
    engine::Routine CheckRoutine();
    engine::Routine JsonRoutine(std::string url, std::function<void(const std::optional<std::string>&)> onFinished);
};

}  // namespace firmware
