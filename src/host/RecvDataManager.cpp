/*
 * Turns text messages from the host into typed callbacks. Awake registers the object under its
 * scene name, Start sets the bridge and sends it that name, and messages then arrive in
 * OnHostMessage, which finds the handler in a table. Handlers that parse their text do so before
 * invoking a callback list, so text that makes parsing throw reaches no subscriber. OnDestroy
 * takes back both registrations made in Awake.
 */
#include "host/RecvDataManager.h"

#include <stdexcept>

#include "host/AndroidCall.h"
#include "host/CallManager.h"
#include "platform/engine/input/Input.h"
#include "platform/engine/core/Console.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/host/Base64.h"
#include "platform/host/HostActivity.h"
#include "shell/DebugUtil.h"
#include "shell/NumberText.h"

namespace host {

using shell::DebugUtil;

namespace {

// Decimal integer with optional sign and surrounding white space; throws for anything else.
int ParseInt(const std::string& text, const char* what) {
    if (auto v = shell::NumberText::ReadInt(text)) return *v;
    throw std::invalid_argument(std::string(what) + " is not an integer: \"" + text + "\"");
}

// A decimal number, 0 when the text is not one.
float ParseFloatOr0(const std::string& text) { return shell::NumberText::ReadFloat(text).value_or(0.f); }

// "path;value" split at the last ";" (a path may itself hold ";"); throws without one.
std::pair<std::string, std::string> SplitPathValue(const std::string& arg, const char* method) {
    // "a;b.bin;0.5" gives "a;b.bin" and "0.5". A ";" at the very end is accepted and gives an
    // empty value, since substr allows a start equal to the length.
    size_t at = arg.rfind(';');
    if (at == std::string::npos) throw std::invalid_argument(std::string(method) + ": no \";\" in \"" + arg + "\"");
    return {arg.substr(0, at), arg.substr(at + 1)};
}

// Turns a failed decode into std::invalid_argument, the type OnHostMessage logs as a format error.
// `method` is used only in the error text.
std::vector<uint8_t> DecodeData(const std::string& arg, const char* method) {
    auto bytes = hostactivity::Base64::Decode(arg);
    if (!bytes) throw std::invalid_argument(std::string(method) + ": not Base64 text");
    return std::move(*bytes);
}

}  // namespace

void RecvDataManager::Awake() {
    engine::Input::onApplicationPause().Add(
        engine::Delegate<void(bool)>::Member(this, &RecvDataManager::OnApplicationPause));
    // Without a scene object there is no name to register under; _registeredName then stays empty,
    // which makes OnDestroy skip Unregister. The pause subscription above is already made by then.
    if (!gameObject()) return;
    // Keeps a copy of the name, so Unregister uses the same key even if the object is renamed
    // later. NotifyPlotform reads the object's name afresh, so the name must not change between
    // Awake and Start, or the host would be told one that is not registered.
    _registeredName = gameObject()->name();
    hostactivity::HostMessages::Register(_registeredName, this, [this](const std::string& m, const std::string& a) {
        OnHostMessage(m, a);
    });
}

// The bridge must be set first: NotifyPlotform reads it through mInsCall and does nothing while
// there is none.
void RecvDataManager::Start() {
    GetPlotformIns();
    NotifyPlotform();
}

void RecvDataManager::OnDestroy() {
    // Remove searches by equality, so a delegate built again from the same object and method finds
    // the one added in Awake.
    engine::Input::onApplicationPause().Remove(
        engine::Delegate<void(bool)>::Member(this, &RecvDataManager::OnApplicationPause));
    if (!_registeredName.empty()) hostactivity::HostMessages::Unregister(_registeredName, this);
}

void RecvDataManager::GetPlotformIns() { SetInsCall(AndroidCall::AndroidCallIns()); }

void RecvDataManager::NotifyPlotform() {
    if (auto* c = mInsCall(); c && gameObject()) c->InitScanLib(gameObject()->name());
}

void RecvDataManager::OnApplicationPause(bool isPause) {
    // Until setEnterAppMainPage has set the flag, pause changes are dropped for CallManager and
    // subscribers alike.
    if (!isHasEnterAppMainPag) return;
    // May be null, in which case only the subscribers are told; otherwise CallManager hears of the
    // change before they do.
    auto* cm = CallManager::instance();
    if (isPause) {
        DebugUtil::MyLog("======---进入后台---======");
        if (cm) cm->QRCodeVellEnterBackground();
    } else {
        DebugUtil::MyLog("=====--进入前台--====");
        if (cm) cm->QRCodeVellEnterForward();
    }
    if (!onApplicationPauseHandler.Empty()) onApplicationPauseHandler.Invoke(isPause);
}

bool RecvDataManager::OnHostMessage(const std::string& method, const std::string& arg) {
    using Fn = void (RecvDataManager::*)(const std::string&);
    // Built once and searched in order. The strings must match the host's method names letter by
    // letter, odd spellings included, and a new callback is reachable by name only after it gets
    // an entry here.
    static const std::pair<const char*, Fn> table[] = {
        {"Platform2Holm_OnGetIp", &RecvDataManager::Platform2Holm_OnGetIp},
        {"Platform2Holm_OnConnectResultCB", &RecvDataManager::Platform2Holm_OnConnectResultCB},
        {"Platform2Holm_OnReveiveDataSuccessIn9999", &RecvDataManager::Platform2Holm_OnReveiveDataSuccessIn9999},
        {"Platform2Holm_OnReceiveScreenDataSuccess8686", &RecvDataManager::Platform2Holm_OnReceiveScreenDataSuccess8686},
        {"Platform2Holm_OnReveiveDataFailed", &RecvDataManager::Platform2Holm_OnReveiveDataFailed},
        {"Platform2Holm_OnDownloadFileProgress", &RecvDataManager::Platform2Holm_OnDownloadFileProgress},
        {"Platform2Holm_OnDownLoadFileResult", &RecvDataManager::Platform2Holm_OnDownLoadFileResult},
        {"Platform2Holm_OnPhotoResult", &RecvDataManager::Platform2Holm_OnPhotoResult},
        {"Platform2Holm_OnGetProgrammeRunState", &RecvDataManager::Platform2Holm_OnGetProgrammeRunState},
        {"Platform2Holm_OnRTSPInfoHandler", &RecvDataManager::Platform2Holm_OnRTSPInfoHandler},
        {"Platform2Holm_OnUserLoginHandler", &RecvDataManager::Platform2Holm_OnUserLoginHandler},
    };
    for (const auto& [name, fn] : table) {
        if (method != name) continue;
        try {
            (this->*fn)(arg);
        } catch (const std::invalid_argument& e) {
            // This handler must stand before the std::exception one, its base class, which would
            // otherwise catch format errors too.
            DebugUtil::MyLogError("{0} format error: {1}", method, std::string(e.what()));
        } catch (const std::exception& e) {  // a subscriber failed: the frame loop goes on
            DebugUtil::MyLogError("{0}: {1}", method, std::string(e.what()));
        }
        // True means the method name is known, not that the handler succeeded: a failure logged
        // above ends here as well.
        return true;
    }
    DebugUtil::MyLogWarning("RecvDataManager: unknown host callback {0}", method);
    return false;
}

void RecvDataManager::Platform2Holm_OnGetIp(const std::string& arg) {
    // An empty text keeps the last known address.
    if (!arg.empty()) _ip = arg;
}

void RecvDataManager::Platform2Holm_OnConnectResultCB(const std::string& arg) {
    // Only the exact text "Connect" counts as connected. The state is stored before the callbacks
    // run, so a subscriber that asks IsConnected sees the new value.
    _isConnected = arg == "Connect";
    if (!scanningResultHandler.Empty()) scanningResultHandler.Invoke(_isConnected);
}

void RecvDataManager::Platform2Holm_OnReveiveDataSuccessIn9999(const std::string& arg) {
    auto bytes = DecodeData(arg, "Platform2Holm_OnReveiveDataSuccessIn9999");
    if (!receiveDataHandler.Empty()) receiveDataHandler.Invoke(bytes);
}

void RecvDataManager::Platform2Holm_OnReceiveScreenDataSuccess8686(const std::string& arg) {
    auto bytes = DecodeData(arg, "Platform2Holm_OnReceiveScreenDataSuccess8686");
    // Logged after decoding, so the line appears only for data that was valid Base64.
    engine::Console::Info("Platform2Holm_OnReceiveScreenDataSuccess8686");
    if (!receiveScreenDataHandler.Empty()) receiveScreenDataHandler.Invoke(bytes);
}

void RecvDataManager::Platform2Holm_OnReveiveDataFailed(const std::string& arg) {
    DebugUtil::MyLogError("Failed Get Data From Robot:{0}", arg);
}

void RecvDataManager::Platform2Holm_OnDownloadFileProgress(const std::string& arg) {
    auto [path, value] = SplitPathValue(arg, "Platform2Holm_OnDownloadFileProgress");
    // "a.bin;0.5" invokes the list with 0.5 and "a.bin". A progress that is not a number is
    // reported as 0, whereas a bad result in Platform2Holm_OnDownLoadFileResult throws.
    float progress = ParseFloatOr0(value);
    if (!fileSendProgressHandler.Empty()) fileSendProgressHandler.Invoke(progress, path);
}

void RecvDataManager::Platform2Holm_OnDownLoadFileResult(const std::string& arg) {
    auto [path, value] = SplitPathValue(arg, "Platform2Holm_OnDownLoadFileResult");
    // "a.bin;1" gives result 1 for path "a.bin". Text that is not an integer throws here, before
    // the log line and the callbacks.
    int result = ParseInt(value, "the result");
    DebugUtil::MyLogError("Platform2Holm_OnDownLoadFileResult {0}", arg);
    if (!onDownLoadFileResultHandler.Empty()) onDownLoadFileResultHandler.Invoke(result, path);
}

void RecvDataManager::Platform2Holm_OnPhotoResult(const std::string& arg) {
    DebugUtil::MyLog("Platform2Holm_OnPhotoResult::{0}", arg);
    // The text "0" stands for failure and other text is taken as the photo's path. Subscribers get
    // the raw text in both cases, so they must check the flag before using it as a path.
    if (!photoResoultHandler.Empty()) photoResoultHandler.Invoke(arg != "0", arg);
}

void RecvDataManager::Platform2Holm_OnGetProgrammeRunState(const std::string& arg) {
    // Only "1" means running; other text sets the state to false. As with the connection, the
    // state is stored before subscribers run.
    _isProgramming = arg == "1";
    if (!onGetProgrammeRunStateHandler.Empty()) onGetProgrammeRunStateHandler.Invoke(_isProgramming);
}

void RecvDataManager::Platform2Holm_OnRTSPInfoHandler(const std::string& arg) {
    if (!onRTSPInfoHandler.Empty()) onRTSPInfoHandler.Invoke(arg);
}

void RecvDataManager::Platform2Holm_OnUserLoginHandler(const std::string& arg) {
    int v = ParseInt(arg, "the login state");
    if (!onUserLoginHandler.Empty()) onUserLoginHandler.Invoke(v);
}

}  // namespace host
