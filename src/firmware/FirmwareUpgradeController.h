#pragma once
// FirmwareUpgradeController: keeps a connected Cerida controller's firmware and audio resources
// up to date, driven by its heartbeat replies ("CeridaHeartbeatResponse") and version replies
// ("GetSTM32VersionResponse") on the bus.
//
// At most one report per HEARTBEAT_INTERVAL (0.5 s of real time) moves the state machine:
//   None -> CheckFirmwareVersion -> (package newer: prompt; OK: FirmwareUpgrade) FirmwareUpgrading
//   -> (result 1) FirmwareUpgradeComplete -> CheckResVersion -> (resource check, prompt)
//   CheckingResVersion -> (OK) ResUpgrading -> (every file sent) ResUpgradeComplete.
// Not a new firmware type, or not newer: straight to FirmwareUpgradeComplete. Transfers go
// through CallManager.SendCustomBinDFile; their progress and results come back through
// RecvDataManager's callback lists, matched by file path. Disconnection, going to the
// background and service start reset to None (Init). Any error while handling a report stops
// handling (checkFirmwareUpgrade false) until Init or CheckFirmwareUpgradeFromLua.
// Paths from the package's version file are checked to stay inside the hot-update directory.
// Frame-loop thread only.
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "firmware/FirmwareUpgradeStruct.h"
#include "shell/INotification.h"
#include "shell/SingletonMono.h"

namespace firmware {

enum class FirmwareUpgradeStatus : int {
    None = 0,
    CheckFirmwareVersion = 1,
    FirmwareUpgrading = 2,
    FirmwareUpgradeComplete = 3,
    CheckResVersion = 4,
    CheckingResVersion = 5,
    ResUpgrading = 6,
    ResUpgradeComplete = 7,
};
const char* NameOf(FirmwareUpgradeStatus s);

class FirmwareUpgradeController : public shell::SingletonMono<FirmwareUpgradeController> {
public:
    static constexpr double HEARTBEAT_INTERVAL = 0.5;  // seconds of real time between handled reports
    // A heartbeat without a version asks for it; while a request is unanswered and younger than
    // this (seconds of real time), further heartbeats ask nothing, so a flood of them cannot fill
    // the send queue ahead of real commands.
    static constexpr double VERSION_REQUEST_RETRY = 2.0;
    static constexpr const char* VERSION = "version";
    static constexpr const char* BIN_PATH = "bin_path";
    static constexpr const char* CN_RES_VERSION = "cn_res_version";
    static constexpr const char* EN_RES_VERSION = "en_res_version";
    static constexpr const char* CERIDA_RELATIVE_PATH = "extenddatas/cerida/";

    FirmwareUpgradeStatus firmwareUpgradeStatus = FirmwareUpgradeStatus::None;
    int cnFileVersion = 0;
    int enFileVersion = 0;
    int firmwareLanguageType = -1;
    bool checkFirmwareUpgrade = true;
    bool bCheckFirmwareUpgradeFromLua = false;
    std::string strSendFilePath;
    bool isHasUpgradePopUpView = false;
    bool isNewFirmware = false;

    // The controller's firmware version as last reported ("4.8.0.12"); none before a report.
    const std::optional<std::string>& STM32Version() const { return _stm32Version; }
    const std::vector<std::string>& upgradeList() const { return _upgradeList; }
    const std::deque<FirmwareUpgradeStruct>& upgradeQueue() const { return _upgradeQueue; }
    double lastHeartbeatTime() const { return _lastHeartbeatTime; }

    // Offered to the scripts.
    void CheckFirmwareUpgradeFromLua();
    void FirmwareUpgrade();
    bool IsUseAppFirmwareUpgrade() const { return isNewFirmware; }

    // Bus handlers (bodies: CeridaHeartbeatResponse, GetSTM32VersionResponse).
    bool CeridaHeartbeatResponseHandler(const shell::INotificationPtr& note);
    bool GetSTM32VersionResponseHandler(const shell::INotificationPtr& note);
    void OnGetSTM32VersionHandler(const std::optional<std::string>& version);

    // Host callbacks.
    void OnScanningResultHandler(bool result);
    void OnFileSendProgressHandler(float progress, const std::string& filePath);
    void OnDownloadFileResultHandler(int result, const std::string& filePath);
    void OnApplicationPauseHandler(bool isPause);

    // Prompt answers.
    void OnFirmwareUpgradeSureHandler();
    void OnFirmwareUpgradeCancelHandler();
    void OnFirmwareUpgradeFileSureHandler();
    void OnFirmwareUpgradeFileCancelHandler();

    void UpgradingFile();
    void Init();
    void CloseView();

    // Version predicates (fields split at "." and read as decimal integers; throw otherwise).
    bool isNewFirmwareType(const std::optional<std::string>& strVersion);
    static bool IsValidRobotType(const std::optional<std::string>& strVersion, int curRobotType);
    static bool isNeedUpdateAudioRes(const std::optional<std::string>& strVersion);
    static int CompareSTM32Version(const std::optional<std::string>& first, const std::optional<std::string>& second);
    // appType and fileForm of the firmware transfer for a machine type.
    static std::pair<int, int> TransferKind(int machineType);

    void Start() override;
    void OnDestroy() override;
    unsigned UpdateMask() const override { return 0; }

private:
    std::optional<std::string> _stm32Version;
    double _lastHeartbeatTime = 0;
    std::optional<double> _versionRequestSentAt;  // unanswered GetSTM32VersionRequest, real time
    std::vector<std::string> _upgradeList;
    std::deque<FirmwareUpgradeStruct> _upgradeQueue;
    bool _subscribed = false;

    void CheckResVersion(const std::optional<std::string>& version);
    void Subscribe();
    void Unsubscribe();
};

}  // namespace firmware
