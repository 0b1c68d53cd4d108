/*
 * Routes the app's requests to the current bridge and supplies a fallback when there is none.
 * Awake installs the AndroidCall instance and the default URL opener, and Start then schedules the
 * hiding of the splash through that bridge. Each forwarding method fetches the bridge anew and
 * tests it, because the weak reference can become empty between calls. Opening web addresses, the
 * share path and the hexadecimal form of the controller version are worked out here instead of
 * being passed on.
 */
#include "host/CallManager.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cstdio>
#include <thread>

#include "host/AndroidCall.h"
#include "platform/engine/core/AppVersion.h"
#include "resources/ResUtil.h"
#include "shell/DebugUtil.h"
#include "shell/NumberText.h"

// POSIX leaves the declaration of environ to the program. It is handed to posix_spawnp so that the
// opener inherits this process's environment, which xdg-open needs to find the desktop session.
extern char** environ;

namespace host {

using shell::DebugUtil;

namespace {

bool OpenWithDesktop(const std::string& url) {
    // Only web addresses, and no shell between us and the opener: the address is one argument.
    if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) {
        DebugUtil::MyLogError("OpenURL: not a web address: {0}", url);
        return false;
    }
    // Control characters such as line breaks have no place in a web address, so one is enough to
    // refuse it. The cast matters because iscntrl is undefined for negative values, which a plain
    // char can hold for bytes above 127.
    for (char c : url)
        if (std::iscntrl(static_cast<unsigned char>(c))) return false;
    // The argument array must end with a null pointer, which is how the new process finds its end.
    const char* argv[] = {"xdg-open", url.c_str(), nullptr};
    pid_t pid = 0;
    // Searches PATH for the opener. The call reports failure through its return value, an error
    // number, and not through -1 and errno.
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
        DebugUtil::MyLogError("OpenURL: cannot start xdg-open");
        return false;
    }
    // Waiting on a detached thread keeps the caller from blocking while the opener runs; without
    // waitpid the ended child would stay behind as a zombie. The pid is captured by value because
    // this function returns before the thread is done.
    std::thread([pid] {  // reaps the opener when it ends
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    // True means that the opener was started, not that a page was shown.
    return true;
}

// A part of a dotted version read as a decimal integer: surrounding white space and a sign are
// allowed, nothing else.
std::optional<int> ParseInt(const std::string& s) { return shell::NumberText::ReadInt(s); }

}  // namespace

// Replaces whatever bridge was set before, so a different one must be set after Awake. An opener
// that was already assigned is kept.
void CallManager::Awake() {
    appSystemType = 0;
    SetInsCall(AndroidCall::AndroidCallIns());
    machineType = 1;
    if (!urlOpener) urlOpener = OpenWithDesktop;
}

void CallManager::Start() {
    // The callback captures this, so the handle is stored for OnDestroy to cancel; otherwise the
    // callback could run on a destroyed manager.
    _splash = engine::FrameLoop::Main().Delay(0.1, [this] { HideSplash(); });
}

void CallManager::OnDestroy() { _splash.Cancel(); }

void CallManager::OpenScanning(int appType) {
    if (auto* c = mInsCall()) c->StartScanning(appType);
}
void CallManager::HideSplash() {
    if (auto* c = mInsCall()) c->HideAndroidSplash();
}
void CallManager::SendDataToRobot(const std::string& filePath) {
    if (auto* c = mInsCall()) c->SendFileToRobot(filePath);
}
void CallManager::OnCloseApp() { QuitApplication(); }
void CallManager::QuitApplication() {
    if (auto* c = mInsCall()) c->QuitApplication();
}
void CallManager::Photo() {
    if (auto* c = mInsCall()) c->Photo();
}
void CallManager::QRCodeVellEnterForward() {
    DebugUtil::MyLog("QRCodeVellEnterForward***********");
    if (auto* c = mInsCall()) c->ScanLibEnterForward();
}
void CallManager::QRCodeVellEnterBackground() {
    DebugUtil::MyLog("QRCodeVellEnterBackground***********");
    if (auto* c = mInsCall()) c->ScanLibEnterBackground();
}
void CallManager::SendData(const std::vector<uint8_t>& data) {
    // An empty packet ends here, so the host isn't called for nothing; SendData8686 does the same.
    if (data.empty()) return;
    if (auto* c = mInsCall()) c->SendData(data, 0);
}
void CallManager::SendData8686(const std::vector<uint8_t>& data) {
    if (data.empty()) return;
    if (auto* c = mInsCall()) c->SendData8686(data, 0);
}
// The B form goes to the bridge's Cerebo call and the D form below to its Cerida call, with the
// same parameters in the same order.
void CallManager::SendCustomBinBFile(const std::string& filePath, int length, int robotType, int appType, int fileForm) {
    DebugUtil::MyLogError("{0}", filePath);
    if (auto* c = mInsCall()) c->SendCereboFile(filePath, length, robotType, appType, fileForm);
}
void CallManager::SendCustomBinDFile(const std::string& filePath, int length, int robotType, int appType, int fileForm) {
    if (auto* c = mInsCall()) c->SendCeridaFile(filePath, length, robotType, appType, fileForm);
}
void CallManager::SetSRobotType(int robotType) {
    if (auto* c = mInsCall()) c->SetRobotType(robotType);
}
void CallManager::DisConnect() {
    DebugUtil::MyLog("DisConnect");
    if (auto* c = mInsCall()) c->DisConnect();
}
void CallManager::CloseAllSocket() {
    DebugUtil::MyLog("DisConnectScanning");
    if (auto* c = mInsCall()) c->CloseAllSocket();
}
std::string CallManager::GetPackVersionNum() {
    if (auto* c = mInsCall()) return c->GetPackVersionNum();
    // Reached only without a bridge; an empty answer from an existing bridge is returned
    // unchanged.
    return engine::PACKAGED_APP_VERSION;
}
void CallManager::GoToSUserCenter(const std::string& strVal) {
    if (auto* c = mInsCall()) c->GoToSUserCenter(strVal);
}
void CallManager::GotoLoginActivity(const std::string& strVal) {
    if (auto* c = mInsCall()) c->GotoLoginActivity(strVal);
}
bool CallManager::IsUserLogin(const std::string& strVal) {
    if (auto* c = mInsCall()) return c->IsUserLogin(strVal);
    return false;
}
bool CallManager::UploadRobotInfo(int robotType) {
    if (auto* c = mInsCall()) return c->UploadRobotInfo(robotType);
    return false;
}
bool CallManager::JumpToVirtualApp(const std::string& fileName) {
    if (auto* c = mInsCall()) return c->JumpToVirtualApp(fileName);
    return false;
}
bool CallManager::JumpToChartlApp() {
    DebugUtil::MyLog("JumpToChartlApp");
    if (auto* c = mInsCall()) return c->JumpToChartlApp();
    return false;
}
bool CallManager::JumpToScratchApp() {
    DebugUtil::MyLog("JumpToScratchApp");
    if (auto* c = mInsCall()) return c->JumpToScratchApp();
    return false;
}
std::string CallManager::GetPackGroupUrl() {
    if (auto* c = mInsCall()) return c->GetPackGroupUrl();
    return resources::ResUtil::GetLocalRootDirectory();
}
void CallManager::OpenRTSP(bool isShowClose, bool isDrag, float posX, float posY, float width, float height, float offX,
                           float offY) {
    if (auto* c = mInsCall()) c->OpenRTSP(isShowClose, isDrag, posX, posY, width, height, offX, offY);
}
void CallManager::CloseRTSP() {
    if (auto* c = mInsCall()) c->CloseRTSP();
}
void CallManager::SwitchAppType(int appType) {
    if (auto* c = mInsCall()) c->SwitchAppType(appType);
}
void CallManager::CallCheckStmVersion() {
    if (auto* c = mInsCall()) c->CallCheckStmVersion();
}
// The robot type is ignored, so every type gets the same folder.
std::string CallManager::GetShareFilePath(int) { return resources::ResUtil::GetRootPath("cerida"); }
// Before Awake the opener may still be unset, and calling an empty std::function would throw, so
// that case answers false.
bool CallManager::OpenURL(const std::string& url) { return urlOpener ? urlOpener(url) : false; }
void CallManager::OnOpenHeartBeat() {
    if (auto* c = mInsCall()) c->OpenHeartBeat();
}
void CallManager::OnCloseHeartBeat() {
    if (auto* c = mInsCall()) c->CloseHeartBeat();
}
void CallManager::PauseSendFileToRobot() {
    DebugUtil::MyLog("CallManager:pause send file to robot");
    if (auto* c = mInsCall()) c->PauseSendFileToRobot();
}
void CallManager::SendFileToRobot(const std::string& filePath, int fileType, int appType) {
    DebugUtil::MyLog("callManager---filePath:{0}  fileType:{1}", filePath, fileType);
    if (auto* c = mInsCall()) c->SendFileToRobot(filePath, fileType, appType);
}

std::optional<std::string> CallManager::OnGetSTM32Version() {
    // This stands in only when there is no bridge. With one, its answer replaces the text, even
    // when that answer is nullopt.
    std::optional<std::string> v = std::string("1.0.0.0");
    if (auto* c = mInsCall()) v = c->GetSTM32Version();
    // The log shows none as empty text, but the returned optional still tells the two apart.
    DebugUtil::MyLog("stm32Version:{0}", v.value_or(""));
    return v;
}

// Splits the version at its dots and rewrites each part in hexadecimal, keeping the number of
// parts: "3.x.17" becomes "03.00.11", since a part that isn't a number counts as 00. Text without
// a dot is a single part, so an empty version gives "00".
std::string CallManager::GetSTM32HandleVersion() {
    auto v = OnGetSTM32Version();
    if (!v) return "FF.FF.FF.FF";
    std::string out;
    size_t start = 0;
    for (;;) {
        size_t dot = v->find('.', start);
        std::string part = v->substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        char buf[16];
        // Two digits are a minimum width, so 256 would print as "100". With a 32-bit int a part
        // takes at most eight digits, which fits the buffer.
        if (auto n = ParseInt(part))
            std::snprintf(buf, sizeof buf, "%02x", static_cast<unsigned>(*n));
        else
            std::snprintf(buf, sizeof buf, "00");
        if (!out.empty() || start > 0) out += '.';
        out += buf;
        // Tested after the part is written, so the text behind the last dot is still converted. A
        // trailing dot therefore adds a last "00": "1." gives "01.00".
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    return out;
}

int CallManager::OnGetCeridaLanguage() {
    if (auto* c = mInsCall()) return c->GetCeridaLanguage();
    return 0;
}
// Without a bridge this gives -1, the same value the bridge uses when the host has no answer.
int CallManager::OnGetCereboVersion() {
    if (auto* c = mInsCall()) return c->GetCereboVersion();
    return -1;
}
void CallManager::OnGotoSetNetwork() {
    if (auto* c = mInsCall()) c->GotoSetNetwork();
}

}  // namespace host
