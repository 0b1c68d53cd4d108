/*
 * Steps a connected robot through a firmware upgrade and then an audio resource upgrade. Version
 * reports from the robot drive a state machine, one step per accepted report; it compares versions
 * with the package data and prompts the user. Agreeing starts a file transfer, whose progress and
 * result come back through handlers that match on strSendFilePath. Resource files go one at a time
 * from _upgradeQueue, while _upgradeList keeps the paths queued so far. A failed scan or an
 * application pause resets it all through Init.
 */
#include "firmware/FirmwareUpgradeController.h"

#include <stdexcept>

#include "firmware/FirmwareUi.h"
#include "firmware/FirmwareUpgradeData.h"
#include "firmware/FirmwareUpgradeView.h"
#include "host/CallManager.h"
#include "host/RecvDataManager.h"
#include "platform/engine/time/Clock.h"
#include "protocol/ConnectionResponses.h"
#include "protocol/FlashMessages.h"
#include "protocol/MessageConf.h"
#include "protocol/MessageController.h"
#include "protocol/MessageTypes.h"
#include "resources/ResUtil.h"
#include "shell/DebugUtil.h"
#include "shell/Facade.h"
#include "shell/NumberText.h"
#include "ui/Localization.h"
#include "ui/LocalizationController.h"

namespace firmware {

using shell::DebugUtil;
using Status = FirmwareUpgradeStatus;

// The switch has no default, so compilers that check enum switches can point out a status added
// without a name. A value outside the enum gives "?".
const char* NameOf(FirmwareUpgradeStatus s) {
    switch (s) {
        case Status::None: return "None";
        case Status::CheckFirmwareVersion: return "CheckFirmwareVersion";
        case Status::FirmwareUpgrading: return "FirmwareUpgrading";
        case Status::FirmwareUpgradeComplete: return "FirmwareUpgradeComplete";
        case Status::CheckResVersion: return "CheckResVersion";
        case Status::CheckingResVersion: return "CheckingResVersion";
        case Status::ResUpgrading: return "ResUpgrading";
        case Status::ResUpgradeComplete: return "ResUpgradeComplete";
    }
    return "?";
}

namespace {

// Splits at every dot and keeps empty pieces: "4.8.12" gives "4", "8", "12", and "4." gives "4"
// and an empty field. An absent version throws, which OnGetSTM32VersionHandler catches.
std::vector<std::string> Fields(const std::optional<std::string>& version) {
    if (!version) throw std::invalid_argument("no version");
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        size_t dot = version->find('.', start);
        out.push_back(version->substr(start, dot == std::string::npos ? std::string::npos : dot - start));
        if (dot == std::string::npos) return out;
        start = dot + 1;
    }
}

// A decimal integer field; throws for anything else.
int ToInt(const std::string& s) {
    if (auto v = shell::NumberText::ReadInt(s)) return *v;
    throw std::invalid_argument("Input string was not in a correct format: \"" + s + "\"");
}

// Reads one field as a number, counting from 0: field 1 of "4.8.12" is 8. A version with too few
// fields throws instead of passing for 0, so a malformed version never reaches a comparison.
int Field(const std::optional<std::string>& version, size_t i) {
    auto f = Fields(version);
    if (i >= f.size()) throw std::out_of_range("version \"" + *version + "\" has no field " + std::to_string(i));
    return ToInt(f[i]);
}

std::string Decimal(const std::vector<uint8_t>& b) {
    std::string s;
    for (size_t i = 0; i < b.size(); ++i) {
        if (i) s += '.';
        s += std::to_string(b[i]);
    }
    return s;
}

std::string Hex(const std::vector<uint8_t>& b) {
    std::string s;
    for (size_t i = 0; i < b.size(); ++i) {
        if (i) s += ',';
        s += DebugUtil::Format("{0:X2}", b[i]);
    }
    return s;
}

// A package-relative path from the version file, as a path in the hot-update directory. The
// version file can come from the update server: a path that would leave the directory throws.
std::string SandBoxPath(const std::string& subPath) {
    if (!resources::ResUtil::IsSafeSubPath(subPath))
        throw std::runtime_error("unsafe path in the firmware package: \"" + subPath + "\"");
    return resources::ResUtil::GetSandBoxPath(subPath);
}

// For resource versions, where a missing or malformed entry must not stop the check: it counts as
// 0, which is not above any robot version of 0 or more, so no upgrade is offered.
int ParseOr0(const std::string& s) {
    try {
        return ToInt(s);
    } catch (const std::exception&) {
        return 0;
    }
}

}  // namespace

// ---- lifecycle ----

void FirmwareUpgradeController::Start() {
    // Resets the state before any handler is attached, so the first report meets status None and
    // empty lists.
    Init();
    Subscribe();
}

void FirmwareUpgradeController::OnDestroy() { Unsubscribe(); }

void FirmwareUpgradeController::Subscribe() {
    using engine::Delegate;
    if (_subscribed) return;
    // Set before the sources are looked up: if one of them is missing, the warning is logged and a
    // second Subscribe does not try again until Unsubscribe has run.
    _subscribed = true;
    if (auto* r = host::RecvDataManager::instance()) {
        r->scanningResultHandler.Add(Delegate<void(bool)>::Member(this, &FirmwareUpgradeController::OnScanningResultHandler));
        r->fileSendProgressHandler.Add(Delegate<void(float, const std::string&)>::Member(
            this, &FirmwareUpgradeController::OnFileSendProgressHandler));
        r->onDownLoadFileResultHandler.Add(Delegate<void(int, const std::string&)>::Member(
            this, &FirmwareUpgradeController::OnDownloadFileResultHandler));
        r->onApplicationPauseHandler.Add(
            Delegate<void(bool)>::Member(this, &FirmwareUpgradeController::OnApplicationPauseHandler));
    } else {
        DebugUtil::MyLogWarning("firmwareUpgrade: no RecvDataManager to listen to");
    }
    if (auto* bus = shell::Facade::Instance()) {
        bus->RegisterObserver("CeridaHeartbeatResponse",
                              shell::NotifyHandler::Member(this, &FirmwareUpgradeController::CeridaHeartbeatResponseHandler));
        bus->RegisterObserver("GetSTM32VersionResponse",
                              shell::NotifyHandler::Member(this, &FirmwareUpgradeController::GetSTM32VersionResponseHandler));
    } else {
        DebugUtil::MyLogWarning("firmwareUpgrade: no notification bus to listen to");
    }
}

// Mirrors Subscribe handler by handler. The delegates are bound to this object, so a handler added
// there needs its removal here, or its source could call into a destroyed component.
void FirmwareUpgradeController::Unsubscribe() {
    using engine::Delegate;
    if (!_subscribed) return;
    _subscribed = false;
    if (auto* r = host::RecvDataManager::instance()) {
        r->scanningResultHandler.Remove(Delegate<void(bool)>::Member(this, &FirmwareUpgradeController::OnScanningResultHandler));
        r->fileSendProgressHandler.Remove(Delegate<void(float, const std::string&)>::Member(
            this, &FirmwareUpgradeController::OnFileSendProgressHandler));
        r->onDownLoadFileResultHandler.Remove(Delegate<void(int, const std::string&)>::Member(
            this, &FirmwareUpgradeController::OnDownloadFileResultHandler));
        r->onApplicationPauseHandler.Remove(
            Delegate<void(bool)>::Member(this, &FirmwareUpgradeController::OnApplicationPauseHandler));
    }
    if (auto* bus = shell::Facade::Instance()) {
        bus->RemoveObserver("CeridaHeartbeatResponse",
                            shell::NotifyHandler::Member(this, &FirmwareUpgradeController::CeridaHeartbeatResponseHandler));
        bus->RemoveObserver("GetSTM32VersionResponse",
                            shell::NotifyHandler::Member(this, &FirmwareUpgradeController::GetSTM32VersionResponseHandler));
    }
}

// ---- reports ----

bool FirmwareUpgradeController::CeridaHeartbeatResponseHandler(const shell::INotificationPtr& note) {
    auto r = note ? std::dynamic_pointer_cast<protocol::CeridaHeartbeatResponse>(note->Body()) : nullptr;
    if (!r) return true;
    if (!r->STM32Version.empty()) {
        DebugUtil::MyLog("firmwareUpgrade: firmware收到心跳，STM32:{0}", Hex(r->STM32Version));
        // The audio versions and the language must be stored before OnGetSTM32VersionHandler runs,
        // because the same call can reach CheckResVersion, which reads them.
        cnFileVersion = r->audioCNVersion;
        enFileVersion = r->audioENVersion;
        firmwareLanguageType = r->languageType;
        _stm32Version = Decimal(r->STM32Version);
        OnGetSTM32VersionHandler(_stm32Version);
        DebugUtil::MyLog("firmwareUpgrade: firmware remote CN_RES_VERSION:{0} EN_RES_VERSION:{1}", cnFileVersion, enFileVersion);
    } else if (firmwareUpgradeStatus == Status::None || firmwareUpgradeStatus == Status::CheckFirmwareVersion) {
        // A heartbeat without a version, while the firmware check is still pending, makes the
        // controller ask for the version explicitly. In later states such a heartbeat is ignored,
        // so it cannot disturb a transfer.
        firmwareUpgradeStatus = Status::CheckFirmwareVersion;
        const double now = engine::Time::realtimeSinceStartup();
        // Heartbeats keep coming while a request is unanswered, so another is sent only after
        // VERSION_REQUEST_RETRY. The epsilon lets a heartbeat through that falls short of the
        // interval by a rounding error.
        if (_versionRequestSentAt && now - *_versionRequestSentAt < VERSION_REQUEST_RETRY - engine::TIME_EPSILON)
            return true;
        if (auto* mc = protocol::MessageController::instance()) {
            mc->Send(std::make_shared<protocol::GetSTM32VersionRequest>());
            // Noted only when a request was really handed over; without a message controller the
            // next heartbeat tries again at once.
            _versionRequestSentAt = now;
        }
    }
    return true;
}

bool FirmwareUpgradeController::GetSTM32VersionResponseHandler(const shell::INotificationPtr& note) {
    auto r = note ? std::dynamic_pointer_cast<protocol::GetSTM32VersionResponse>(note->Body()) : nullptr;
    if (!r) return true;
    // The request is answered, so the retry wait no longer applies to the next one. This reply
    // sets only the firmware version; the audio versions and language remain those of the last
    // heartbeat that carried a version.
    _versionRequestSentAt.reset();
    _stm32Version = Decimal(r->STM32Version);
    OnGetSTM32VersionHandler(_stm32Version);
    return true;
}

// Advances the upgrade by at most one state per accepted report. The steps run None,
// CheckFirmwareVersion, FirmwareUpgrading if the user agrees, FirmwareUpgradeComplete,
// CheckResVersion, CheckingResVersion, ResUpgrading and ResUpgradeComplete. Transfers and prompts
// leave their states through their own handlers, so here those states only log.
void FirmwareUpgradeController::OnGetSTM32VersionHandler(const std::optional<std::string>& version) {
    if (!checkFirmwareUpgrade) return;
    double now = engine::Time::realtimeSinceStartup();
    // Limits the steps to one per HEARTBEAT_INTERVAL, whichever message brought the version. The
    // enabled check comes first, so reports ignored while checking is off do not use up the
    // interval.
    if (now - _lastHeartbeatTime < HEARTBEAT_INTERVAL - engine::TIME_EPSILON) return;
    _lastHeartbeatTime = now;
    try {
        DebugUtil::MyLog("firmwareUpgrade:  Status={0}", std::string(NameOf(firmwareUpgradeStatus)));
        switch (firmwareUpgradeStatus) {
            case Status::None: firmwareUpgradeStatus = Status::CheckFirmwareVersion; break;
            case Status::CheckFirmwareVersion: {
                // Clears the flag on every way out of this case, including an exception from a
                // malformed version, so that a script's request yields at most one "is new
                // version" toast.
                struct ClearLuaFlag {
                    bool& flag;
                    ~ClearLuaFlag() { flag = false; }
                } clear{bCheckFirmwareUpgradeFromLua};
                std::string packageVersion = FirmwareUpgradeData::GetValue(VERSION);
                DebugUtil::MyLog("firmwareUpgrade: version in version.txt = {0}", packageVersion);
                DebugUtil::MyLog("firmwareUpgrade: version = {0}", version.value_or(""));
                // The package must be for the connected machine type: one with version "4.107.3"
                // is passed over when machineType is 8. Skipping the firmware still moves to
                // FirmwareUpgradeComplete, so the audio resources get their own check on later
                // reports.
                if (!isNewFirmwareType(version) || !IsValidRobotType(packageVersion, protocol::MessageConf::machineType())) {
                    firmwareUpgradeStatus = Status::FirmwareUpgradeComplete;
                    break;
                }
                int compare = CompareSTM32Version(packageVersion, version);
                DebugUtil::MyLog("firmwareUpgrade: OnGetSTM32VersionHandler new version:{0},current version:{1},compare value:{2}",
                                 packageVersion, version.value_or(""), compare);
                // Only a strictly newer package prompts; an equal or older one counts as complete.
                // The status is not changed here: FirmwareUpgrade moves it on once the user
                // agrees, and cancelling turns checking off.
                if (compare == 1) {
                    isHasUpgradePopUpView = true;
                    FirmwareUi::Get().OpenPopup(ui::Localization::Get("ui.robot_common.prompt"),
                                                ui::Localization::Get("ui.firmware_upgrade.need_upgrade"),
                                                PopupType::OkCancelType, [this] { OnFirmwareUpgradeSureHandler(); },
                                                [this] { OnFirmwareUpgradeCancelHandler(); });
                } else {
                    if (bCheckFirmwareUpgradeFromLua) {
                        DebugUtil::MyLog("firmwareUpgrade: OnGetSTM32VersionHandler isNewVersion");
                        FirmwareUi::Get().Toast(ui::LocalizationController::Get("ui.robot_brain_view.isnewversion"));
                    }
                    firmwareUpgradeStatus = Status::FirmwareUpgradeComplete;
                }
                break;
            }
            case Status::FirmwareUpgrading:
                DebugUtil::MyLog("firmwareUpgrade: OnGetSTM32VersionHandler cerida upgrading...");
                break;
            case Status::FirmwareUpgradeComplete:
                DebugUtil::MyLog("firmwareUpgrade: OnGetSTM32VersionHandler cerida FirmwareUpgradeComplete");
                // Only moves on; the resource check itself waits for the next accepted report.
                firmwareUpgradeStatus = Status::CheckResVersion;
                break;
            case Status::CheckResVersion:
                DebugUtil::MyLog("firmwareUpgrade: OnGetSTM32VersionHandler cerida CheckResVersion");
                CheckResVersion(version);
                break;
            case Status::CheckingResVersion:
                DebugUtil::MyLog("firmwareUpgrade: OnGetSTM32VersionHandler cerida CheckingResVersion");
                break;
            case Status::ResUpgrading:
                DebugUtil::MyLog("firmwareUpgrade: OnGetSTM32VersionHandler cerida ResUpgrading");
                break;
            case Status::ResUpgradeComplete:
                DebugUtil::MyLog("firmwareUpgrade: OnGetSTM32VersionHandler cerida ResUpgradeComplete");
                break;
        }
    } catch (const std::exception& e) {
        DebugUtil::MyLogError("firmwareUpgrade: OnGetSTM32VersionHandler Exception");
        DebugUtil::MyLogError("{0}", std::string(e.what()));
        // A version that cannot be parsed would fail again on each report, so checking stays off
        // until Init or CheckFirmwareUpgradeFromLua turns it on again.
        checkFirmwareUpgrade = false;
    }
}

// Compares the package's audio resource version with the robot's for the robot's current language
// only, and queues that language's files if the package is newer. With package version 12 and
// robot version 11 the prompt opens, while 11 against 11 queues nothing.
void FirmwareUpgradeController::CheckResVersion(const std::optional<std::string>& version) {
    if (!isNewFirmwareType(version) || !isNeedUpdateAudioRes(version)) {
        firmwareUpgradeStatus = Status::ResUpgradeComplete;
        return;
    }
    std::string packageText;
    int robot = 0;
    if (firmwareLanguageType == int(FirmwareLanguageType::English)) {
        packageText = FirmwareUpgradeData::GetValue(EN_RES_VERSION);
        robot = enFileVersion;
    } else if (firmwareLanguageType == int(FirmwareLanguageType::Chinese)) {
        packageText = FirmwareUpgradeData::GetValue(CN_RES_VERSION);
        robot = cnFileVersion;
    }
    int package = ParseOr0(packageText);
    DebugUtil::MyLog("firmwareUpgrade: OnGetSTM32VersionHandler new res version:{0} remoteResVersion：{1}", package, robot);
    if (package > robot) {
        for (const auto& f : FirmwareUpgradeData::GetFirmwareUpgradeFiles(firmwareLanguageType)) {
            // Skips paths listed before, whether repeated in the package or queued by an earlier
            // check. Since CheckFirmwareUpgradeFromLua leaves the list alone, files already sent
            // are not sent again until Init clears it.
            if (std::find(_upgradeList.begin(), _upgradeList.end(), f.path) != _upgradeList.end()) continue;
            _upgradeList.push_back(f.path);
            _upgradeQueue.push_back(f);
        }
        if (_upgradeList.empty()) {
            DebugUtil::MyLog("firmwareUpgrade: CheckUpgradeFiles has no files need to upgrade!");
        } else {
            isHasUpgradePopUpView = true;
            FirmwareUi::Get().OpenPopup(ui::Localization::Get("ui.robot_common.prompt"),
                                        ui::Localization::Get("ui.firmware_upgrade.res_upgrade"), PopupType::OkCancelType,
                                        [this] { OnFirmwareUpgradeFileSureHandler(); },
                                        [this] { OnFirmwareUpgradeFileCancelHandler(); });
        }
    }
    // Reached with or without a prompt. Later reports then only log, so the prompt is not opened a
    // second time; from here the user's answer, Init or a script's check moves the status.
    firmwareUpgradeStatus = Status::CheckingResVersion;
}

// ---- predicates ----

bool FirmwareUpgradeController::isNewFirmwareType(const std::optional<std::string>& strVersion) {
    int high = Field(strVersion, 0);
    int type = Field(strVersion, 1);
    DebugUtil::MyLog("firmwareUpgrade: nRobotType: {0}, firmware nHighBitVersion: {1}", type, high);
    // Type 8 also needs a first field of at least 4, whereas 107, 113 and 114 qualify with any
    // first field: "4.8.1" passes, "3.8.1" does not, "1.107.0" does. The result is kept in
    // isNewFirmware as well as returned.
    isNewFirmware = (high >= 4 && type == 8) || type == 107 || type == 113 || type == 114;
    return isNewFirmware;
}

bool FirmwareUpgradeController::IsValidRobotType(const std::optional<std::string>& strVersion, int curRobotType) {
    int type = Field(strVersion, 1);
    DebugUtil::MyLog("firmwareUpgrade: nRobotType: {0}, firmware MachineType: {1}", type, curRobotType);
    return type == curRobotType;
}

bool FirmwareUpgradeController::isNeedUpdateAudioRes(const std::optional<std::string>& strVersion) {
    int type = Field(strVersion, 1);
    DebugUtil::MyLog("firmwareUpgrade:check update audio res nRobotType: {0}", type);
    return type != 114;
}

int FirmwareUpgradeController::CompareSTM32Version(const std::optional<std::string>& first,
                                                   const std::optional<std::string>& second) {
    auto a = Fields(first);
    auto b = Fields(second);
    for (size_t i = 0; i < a.size(); ++i) {
        if (i >= b.size())
            throw std::out_of_range("version \"" + *second + "\" has fewer fields than \"" + *first + "\"");
        int x = ToInt(a[i]), y = ToInt(b[i]);
        if (x > y) return 1;
        if (x < y) return -1;
    }
    return 0;
}

// Maps the machine type to the application and file type sent along with the firmware file. Four
// machine types share the W0 pair and the other listed ones have their own; any type not listed
// falls back to Program and None.
std::pair<int, int> FirmwareUpgradeController::TransferKind(int machineType) {
    using protocol::AppType;
    using protocol::FileType;
    using protocol::MachineType;
    auto pair = [](AppType a, FileType f) { return std::make_pair(int(a), int(f)); };
    switch (MachineType(machineType)) {
        case MachineType::W0:
        case MachineType::X2:
        case MachineType::W02V2:
        case MachineType::W0kr: return pair(AppType::AppType_W0_FirmwareUpdate, FileType::FileType_W0_FirmwareUpdate);
        case MachineType::W1: return pair(AppType::AppType_W1_FirmwareUpdate, FileType::FileType_W1_FirmwareUpdate);
        case MachineType::Q1: return pair(AppType::AppType_Q1_FirmwareUpdate, FileType::FileType_Q1_FirmwareUpdate);
        case MachineType::Q0: return pair(AppType::AppType_Q0_FirmwareUpdate, FileType::FileType_Q0_FirmwareUpdate);
        case MachineType::Q2: return pair(AppType::AppType_Q2_FirmwareUpdate, FileType::FileType_Q2_FirmwareUpdate);
        case MachineType::W2: return pair(AppType::AppType_W2_FirmwareUpdate, FileType::FileType_W2_FirmwareUpdate);
        case MachineType::Y0: return pair(AppType::AppType_Y0_FirmwareUpdate, FileType::FileType_Y0_FirmwareUpdate);
        case MachineType::Y1: return pair(AppType::AppType_Y1_FirmwareUpdate, FileType::FileType_Y1_FirmwareUpdate);
        case MachineType::Y2: return pair(AppType::AppType_Y2_FirmwareUpdate, FileType::FileType_Y2_FirmwareUpdate);
        default: return pair(AppType::Program, FileType::None);  // W9 and every other type
    }
}

// ---- transfers ----

void FirmwareUpgradeController::FirmwareUpgrade() {
    try {
        // A path that is refused throws before the status changes, so it stays
        // CheckFirmwareVersion and a later report can prompt again.
        std::string filePath = SandBoxPath(FirmwareUpgradeData::GetValue(BIN_PATH));
        DebugUtil::MyLog("firmwareUpgrade: bin file path:{0}", filePath);
        int mt = protocol::MessageConf::machineType();
        DebugUtil::MyLog("firmwareUpgrade: machineType:{0},{1}", mt,
                         protocol::NameOf(protocol::MachineType(mt)).value_or(std::to_string(mt)));
        auto [appType, fileForm] = TransferKind(mt);
        // Set before the transfer starts, because the progress and result handlers drop reports
        // for any other path.
        strSendFilePath = filePath;
        if (auto* cm = host::CallManager::instance()) cm->SendCustomBinDFile(filePath, -1, -1, appType, fileForm);
        firmwareUpgradeStatus = Status::FirmwareUpgrading;
    } catch (const std::exception& e) {
        DebugUtil::MyLogError("firmwareUpgrade: FirmwareUpgrade failed: {0}", std::string(e.what()));
    }
}

// Sends the file at the head of the queue, or finishes the resource upgrade when none is left.
// OnDownloadFileResultHandler calls it again after each result, which is what carries the transfer
// from file to file.
void FirmwareUpgradeController::UpgradingFile() {
    DebugUtil::MyLog("firmwareUpgrade: UpgradingFile files last number:{0}", _upgradeQueue.size());
    auto* r = host::RecvDataManager::instance();
    // While disconnected the queue and status stay as they are; nothing is sent and an empty queue
    // does not count as finished.
    if (!r || !r->IsConnected()) return;
    if (!_upgradeQueue.empty()) {
        const auto& head = _upgradeQueue.front();
        std::string filePath;
        try {
            filePath = SandBoxPath(head.path);
        } catch (const std::exception& e) {  // a bad entry is skipped, not sent
            DebugUtil::MyLogError("firmwareUpgrade: {0}", std::string(e.what()));
            _upgradeQueue.pop_front();
            // Moves on to the next entry. Each such call has removed one entry first, so the
            // recursion is no deeper than the queue is long.
            UpgradingFile();
            return;
        }
        DebugUtil::MyLog("firmwareUpgrade: UpgradingFile file path:{0}", filePath);
        // The entry stays at the head while it is being sent; it is removed only when its result
        // reports success.
        strSendFilePath = filePath;
        if (auto* cm = host::CallManager::instance())
            cm->SendCustomBinDFile(filePath, -1, -1, int(protocol::AppType::Program),
                                   int(protocol::FileType::FileType_Cerida_FileUpdate));
    } else if (firmwareUpgradeStatus == Status::ResUpgrading) {
        firmwareUpgradeStatus = Status::ResUpgradeComplete;
        CloseView();
        FirmwareUi::Get().Toast(ui::LocalizationController::Get("ui.firmware_upgrade.upgrade_complete"));
    }
}

void FirmwareUpgradeController::OnFileSendProgressHandler(float progress, const std::string& filePath) {
    DebugUtil::MyLog("firmwareUpgrade: SendFilePath::{0}, callbackFilePath:{1}", strSendFilePath, filePath);
    if (filePath != strSendFilePath) return;
    DebugUtil::MyLog("firmwareUpgrade: {0},OnFileSendProgressHandler:{1}", std::string(NameOf(firmwareUpgradeStatus)), progress);
    std::string tip;
    if (firmwareUpgradeStatus == Status::ResUpgrading) {
        // The first number counts entries that have left the queue, not the one in transit: with 5
        // files listed and 3 still queued, the tip receives 2 and 5.
        tip = DebugUtil::Format(ui::LocalizationController::Get("ui.firmware_upgrade.res_upgrading"),
                                int(_upgradeList.size() - _upgradeQueue.size()), int(_upgradeList.size()));
    } else if (firmwareUpgradeStatus == Status::FirmwareUpgrading) {
        tip = DebugUtil::Format(ui::LocalizationController::Get("ui.firmware_upgrade.upgrading"), progress * 100);
    } else {
        // A late report for a transfer that was reset or has ended must not open the progress view
        // again.
        return;
    }
    FirmwareUpgradeView::OpenView(tip, progress);
}

void FirmwareUpgradeController::OnDownloadFileResultHandler(int result, const std::string& filePath) {
    DebugUtil::MyLog("firmwareUpgrade: SendFilePath::{0}, callbackFilePath:{1}", strSendFilePath, filePath);
    if (filePath != strSendFilePath) return;
    DebugUtil::MyLog("firmwareUpgrade: {0},OnDownloadFileResultHandler:{1}", std::string(NameOf(firmwareUpgradeStatus)), result);
    // Cleared before UpgradingFile, which stores the next file's path; clearing afterwards would
    // make the handlers ignore that transfer. It also means a repeated result for the finished
    // file no longer matches.
    strSendFilePath.clear();
    if (firmwareUpgradeStatus == Status::ResUpgrading) {
        // Only result 1 removes the file. After any other result it is still at the head, so the
        // call below sends the same file again.
        if (result == 1 && !_upgradeQueue.empty()) _upgradeQueue.pop_front();
        UpgradingFile();
    } else if (firmwareUpgradeStatus == Status::FirmwareUpgrading) {
        if (result == 1) {
            DebugUtil::MyLog("firmwareUpgrade: 固件更新完成-------------");
            firmwareUpgradeStatus = Status::FirmwareUpgradeComplete;
            FirmwareUi::Get().Toast(ui::LocalizationController::Get("ui.firmware_upgrade.upgraded"));
        } else {
            DebugUtil::MyLog("firmwareUpgrade: send stm32 bin file fail!");
            // Going back to the version check lets the next accepted report offer the upgrade
            // again.
            firmwareUpgradeStatus = Status::CheckFirmwareVersion;
            FirmwareUi::Get().Toast(ui::LocalizationController::Get("ui.firmware_upgrade.firmware_upgrading_failed"));
        }
        CloseView();
    }
}

void FirmwareUpgradeController::OnScanningResultHandler(bool result) {
    if (!result) Init();
}

void FirmwareUpgradeController::OnApplicationPauseHandler(bool isPause) {
    // Only going into pause resets; resuming needs nothing, as the next version reports start the
    // check afresh from None.
    if (isPause) Init();
}

// ---- prompts ----

void FirmwareUpgradeController::OnFirmwareUpgradeSureHandler() {
    DebugUtil::MyLog("firmwareUpgrade: OnFirmwareUpgradeSureHandler");
    FirmwareUpgrade();
}

void FirmwareUpgradeController::OnFirmwareUpgradeCancelHandler() {
    DebugUtil::MyLog("firmwareUpgrade: OnFirmwareUpgradeCancelHandler");
    isHasUpgradePopUpView = false;
    // Later version reports are ignored from here on, so the user is not asked again until Init or
    // a script's check turns checking back on.
    checkFirmwareUpgrade = false;
}

void FirmwareUpgradeController::OnFirmwareUpgradeFileSureHandler() {
    DebugUtil::MyLog("firmwareUpgrade: OnFirmwareUpgradeFileSureHandler");
    // Drops an answer that comes after Init or a script's check has already moved the status away
    // from the prompt.
    if (firmwareUpgradeStatus != Status::CheckingResVersion) return;
    // This call runs while the status is still CheckingResVersion, so an empty queue, or one
    // emptied by skipped entries, does not finish anything yet. The second call below does that
    // once the status is ResUpgrading.
    UpgradingFile();
    firmwareUpgradeStatus = Status::ResUpgrading;
    // Every listed file went over already (a check restarted by the scripts): finish now rather
    // than wait for a result that no transfer will bring.
    if (_upgradeQueue.empty()) UpgradingFile();
}

void FirmwareUpgradeController::OnFirmwareUpgradeFileCancelHandler() {
    DebugUtil::MyLog("firmwareUpgrade: OnFirmwareUpgradeFileCancelHandler");
    isHasUpgradePopUpView = false;
    checkFirmwareUpgrade = false;
}

void FirmwareUpgradeController::CheckFirmwareUpgradeFromLua() {
    checkFirmwareUpgrade = true;
    bCheckFirmwareUpgradeFromLua = true;
    firmwareUpgradeStatus = Status::None;
    // Starting from None, this call at most moves to CheckFirmwareVersion, and not even that
    // within HEARTBEAT_INTERVAL of the last accepted report. The comparison and its prompt or
    // toast follow with a later report, so _stm32Version may still be empty here.
    OnGetSTM32VersionHandler(_stm32Version);
}

// Returns to the start state with checking enabled. The failure toasts depend on the old status
// and so must come before it is reset. A result that still arrives for an abandoned transfer finds
// status None and changes nothing but strSendFilePath.
void FirmwareUpgradeController::Init() {
    DebugUtil::MyLog("firmwareUpgrade: Call Init");
    if (firmwareUpgradeStatus == Status::ResUpgrading)
        FirmwareUi::Get().Toast(ui::LocalizationController::Get("ui.firmware_upgrade.res_upgrading_failed"));
    if (firmwareUpgradeStatus == Status::FirmwareUpgrading)
        FirmwareUi::Get().Toast(ui::LocalizationController::Get("ui.firmware_upgrade.firmware_upgrading_failed"));
    _upgradeList.clear();
    _upgradeQueue.clear();
    firmwareUpgradeStatus = Status::None;
    checkFirmwareUpgrade = true;
    CloseView();
}

void FirmwareUpgradeController::CloseView() {
    // Closes the popup only if this controller has one on record, so a popup opened by other code
    // is left alone.
    if (isHasUpgradePopUpView) {
        FirmwareUi::Get().ClosePopup();
        isHasUpgradePopUpView = false;
    }
    FirmwareUi::Get().CloseView(FirmwareUpgradeView::PREFAB_PATH);
    FirmwareUpgradeView::ForgetView();
}

}  // namespace firmware
