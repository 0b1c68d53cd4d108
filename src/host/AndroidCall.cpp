/*
 * Carries bridge operations to the host activity as calls by method name on its handler object.
 * Operations without a result go through DoCall and those with one through DoCallResult; both
 * fetch the object from Handler, and a null from it means the call is skipped. CallBool, CallInt
 * and the two version getters then unpack the HostValue, where a value of an unexpected kind
 * raises HostCallError instead of being converted. GetPackGroupUrl alone stays off the host and
 * reads a saved setting.
 */
#include "host/AndroidCall.h"

#include "platform/engine/core/Paths.h"
#include "platform/engine/scene/WeakRef.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/store/PlayerPrefs.h"
#include "shell/DebugUtil.h"

namespace host {

using hostactivity::HostArgs;
using hostactivity::HostBytes;
using hostactivity::HostValue;
using shell::DebugUtil;

namespace {

// The handler object, looked up afresh for every call (as the host bridge does) and released
// after it. None when no host activity is registered.
std::shared_ptr<hostactivity::HostObject> Handler(const std::string& method) {
    auto cls = hostactivity::HostActivity::Find(AndroidCall::HOST_CLASS);
    if (!cls) {
        DebugUtil::MyLogWarning("DoJavaCall: no host activity for {0}", method);
        return nullptr;
    }
    // A missing activity and a missing field are kept apart: the first returned null above, so
    // callers skip the call, while a registered activity without its handler field is an error
    // that reaches the caller as an exception.
    auto obj = cls->GetStaticField(AndroidCall::HANDLER_FIELD);
    if (!obj) throw hostactivity::HostCallError(std::string("host activity has no field ") + AndroidCall::HANDLER_FIELD);
    return obj;
}

// Used for the error texts. The names are picked by the variant's index, so they must stand in the
// order of HostValue's alternatives; a new alternative needs its name here at the same position,
// or index() would read the wrong entry or run past the array.
const char* KindName(const HostValue& v) {
    static const char* names[] = {"none", "bool", "int", "string", "bytes"};
    return names[v.index()];
}

}  // namespace

AndroidCall* AndroidCall::AndroidCallIns() {
    // Only a weak reference is kept, because the component belongs to its scene object. Once that
    // object is gone the reference yields null, and the next call builds a new object and
    // component instead of returning a dangling pointer.
    static engine::WeakRef<AndroidCall> ins;
    if (AndroidCall* a = ins.get()) return a;
    auto* go = engine::GameObject::Create("AndroidCall");
    AndroidCall* a = go->AddComponent<AndroidCall>();
    ins = engine::WeakRef<AndroidCall>(a);
    return a;
}

void AndroidCall::DoCall(const std::string& method, const HostArgs& args) {
    // Logged before the lookup, so the line also appears for calls that are then skipped because
    // no activity is registered.
    DebugUtil::MyLog("DoJavaCall: {0}", method);
    if (auto obj = Handler(method)) obj->Call(method, args);
}

// Keeps two kinds of "no answer" apart: nullopt means that no activity was registered and nothing
// was called, while a HostValue holding monostate means the host ran the method and returned none.
// GetSTM32Version depends on this difference; the other readers treat both alike.
std::optional<HostValue> AndroidCall::DoCallResult(const std::string& method, const HostArgs& args) {
    auto obj = Handler(method);
    if (!obj) return std::nullopt;
    return obj->Call(method, args);
}

bool AndroidCall::CallBool(const std::string& method, const HostArgs& args, bool fallback) {
    auto v = DoCallResult(method, args);
    // The nullopt test has to come first, since *v may be read only when the optional holds a
    // value.
    if (!v || std::holds_alternative<std::monostate>(*v)) return fallback;
    // The kind must match exactly: an int 1 from the host isn't taken as true but ends in the
    // exception below.
    if (auto* b = std::get_if<bool>(&*v)) return *b;
    throw hostactivity::HostCallError(method + " returned " + KindName(*v) + ", not bool");
}

// Follows the same rules as CallBool, for host methods that take no arguments.
int AndroidCall::CallInt(const std::string& method, int fallback) {
    auto v = DoCallResult(method);
    if (!v || std::holds_alternative<std::monostate>(*v)) return fallback;
    if (auto* i = std::get_if<int>(&*v)) return *i;
    throw hostactivity::HostCallError(method + " returned " + KindName(*v) + ", not int");
}

void AndroidCall::InitScanLib(const std::string& strName) { DoCall("Holm2Platform_InitScanLib", {strName}); }
// HostBytes makes the whole buffer a single argument of the bytes kind. The port parameter exists
// for the interface only and isn't sent.
void AndroidCall::SendData(const std::vector<uint8_t>& databy, int) { DoCall("Holm2Platform_SendData", {HostBytes(databy)}); }
void AndroidCall::SendData8686(const std::vector<uint8_t>& databy, int) {
    DoCall("Holm2Platform_SendData8686", {HostBytes(databy)});
}
void AndroidCall::SendFileToRobot(const std::string& filePath) {
    DebugUtil::MyLog("Format Data:{0}", filePath);
    DoCall("Holm2Platform_SendFileToRobot", {filePath});
}
// The number goes as decimal text, so 3 is sent as "3", whereas SwitchAppType sends its number as
// an int. The kind is part of each host method's signature, so the two can't be made alike on this
// side only.
void AndroidCall::StartScanning(int appType) { DoCall("Holm2Platform_StartScanning", {std::to_string(appType)}); }
void AndroidCall::DisConnect() { DoCall("Holm2Platform_DisConnect"); }
void AndroidCall::ScanLibEnterForward() { DoCall("Holm2Platform_ScanLibEnterForward", {std::string()}); }
void AndroidCall::ScanLibEnterBackground() { DoCall("Holm2Platform_ScanLibEnterBackground", {std::string()}); }
void AndroidCall::QuitApplication() { DoCall("Holm2Platform_QuitApplication"); }
// Calls the same host method name as the one-argument overload; only the argument list tells the
// host which form is meant.
void AndroidCall::SendFileToRobot(const std::string& filePath, int fileType, int appType) {
    DebugUtil::MyLog("android call:{0}", filePath);
    DoCall("Holm2Platform_SendFileToRobot", {filePath, fileType, appType});
}
void AndroidCall::PauseSendFileToRobot() {
    DebugUtil::MyLog("android call:pause send file to robot");
    DoCall("Holm2Platform_PauseSendFileToRobot");
}
void AndroidCall::CloseHeartBeat() { DoCall("Holm2Platform_CloseHeartBeat"); }
void AndroidCall::OpenHeartBeat() { DoCall("Holm2Platform_OpenHeartBeat"); }
void AndroidCall::CloseAllSocket() { DoCall("Holm2Platform_CloseAllSocket"); }
void AndroidCall::SetRobotType(int robotType) { DoCall("Holm2Platform_SetRobotType", {std::to_string(robotType)}); }

std::string AndroidCall::GetPackVersionNum() {
    auto v = DoCallResult("Holm2Platform_GetPackVersionNum");
    if (!v || std::holds_alternative<std::monostate>(*v)) return "";
    if (auto* s = std::get_if<std::string>(&*v)) return *s;
    throw hostactivity::HostCallError(std::string("Holm2Platform_GetPackVersionNum returned ") + KindName(*v));
}

void AndroidCall::HideAndroidSplash() { DoCall("Holm2Platform_HideSplash"); }
void AndroidCall::SetOpsFlag() { DoCall("Holm2Platform_SetOpsFlag"); }
// The host receives type, form and then path, which differs from the parameter order here. Length
// and robot type are accepted for the interface but not sent. SendCereboFile follows the same
// pattern.
void AndroidCall::SendCeridaFile(const std::string& filePath, int, int, int appType, int fileForm) {
    DoCall("Holm2Platform_SendCeridaData", {appType, fileForm, filePath});
}
void AndroidCall::SendCereboFile(const std::string& filePath, int, int, int appType, int fileForm) {
    DoCall("Holm2Platform_SendCereboData", {appType, fileForm, filePath});
}
void AndroidCall::CopyBinToSdcade(const std::string& names) { DoCall("Holm2Platform_CopybinToSdcade", {names}); }
void AndroidCall::GoToSUserCenter(const std::string& strVal) { DoCall("Holm2Platform_GoToSUserCenter", {strVal}); }
// With no host, or a host that returns none, the user counts as not logged in.
bool AndroidCall::IsUserLogin(const std::string& strVal) { return CallBool("Holm2Platform_IsUserLogin", {strVal}, false); }
void AndroidCall::GotoLoginActivity(const std::string& strVal) { DoCall("Holm2Platform_GotoLoginActivity", {strVal}); }
bool AndroidCall::UploadRobotInfo(int robotType) { return CallBool("Holm2Platform_UploadRobotInfo", {robotType}, false); }
bool AndroidCall::JumpToVirtualApp(const std::string& fileName) {
    return CallBool("Holm2Platform_JumpToVirtualApp", {fileName}, false);
}
bool AndroidCall::JumpToChartlApp() { return CallBool("Holm2Platform_JumpToChartApp", {}, false); }
bool AndroidCall::JumpToScratchApp() { return CallBool("Holm2Platform_JumpToScratchApp", {}, false); }

std::string AndroidCall::GetPackGroupUrl() {
    // A fixed folder on the shared storage: the maker's folder, then the package's.
    return engine::PlayerPrefs::GetString(PACK_GROUP_URL_KEY,
                                          engine::Paths::PersistentDataPath() + "/share/tessaly/Quenlogplay/");
}

void AndroidCall::OpenRTSP(bool isShowClose, bool isDrag, float posX, float posY, float width, float height, float offX,
                           float offY) {
    // Positions and sizes go as ints, the fraction dropped (toward zero: -5.5 gives -5).
    DoCall("Holm2Platform_OpenRTSP", {isShowClose, isDrag, int(posX), int(posY), int(width), int(height), int(offX), int(offY)});
}
void AndroidCall::CloseRTSP() { DoCall("Holm2Platform_CloseRTSP"); }
void AndroidCall::SwitchAppType(int appType) { DoCall("Holm2Platform_SwitchAppType", {appType}); }
void AndroidCall::Photo() { DoCall("Holm2Platform_RTSPCamera"); }
void AndroidCall::CallCheckStmVersion() { DoCall("Holm2Platform_CheckStmVersion"); }

// Has three outcomes: an empty string when no activity is registered, nullopt when the host
// returned none, and otherwise the host's text. CallManager::GetSTM32HandleVersion turns the first
// into "00" and the second into "FF.FF.FF.FF".
std::optional<std::string> AndroidCall::GetSTM32Version() {
    auto v = DoCallResult("Holm2Platform_GetSTM32Version");
    if (!v) return std::string();
    if (std::holds_alternative<std::monostate>(*v)) return std::nullopt;
    if (auto* s = std::get_if<std::string>(&*v)) return *s;
    throw hostactivity::HostCallError(std::string("Holm2Platform_GetSTM32Version returned ") + KindName(*v));
}

int AndroidCall::GetCeridaLanguage() { return CallInt("Holm2Platform_GetCeridaLanguage", 0); }
// The fallback is -1 rather than 0, so that a missing answer can't be mistaken for a version 0.
int AndroidCall::GetCereboVersion() { return CallInt("Holm2Platform_GetBrainVersion", -1); }
void AndroidCall::GotoSetNetwork() { DoCall("Holm2Platform_GotoSetNetwork"); }

}  // namespace host
