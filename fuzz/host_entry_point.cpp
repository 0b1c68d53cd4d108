// links: botblocks_host
// The host's callbacks carry text from the network: any method name and any text, delivered by
// name to RecvDataManager as the host does it, must be handled or logged without an exception
// leaving the entry point. Robot data reaches the data lists exactly when it is Base64, as the
// bytes it encodes; progress and results reach their lists exactly when the text has ";", split
// at the last one; host text is logged as it came, never read as a format.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/RecvDataManager.h"
#include "platform/engine/core/Console.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/host/Base64.h"
#include "platform/host/HostActivity.h"

namespace {

const char* const kMethods[] = {
    "Platform2Holm_OnGetIp",
    "Platform2Holm_OnConnectResultCB",
    "Platform2Holm_OnReveiveDataSuccessIn9999",
    "Platform2Holm_OnReceiveScreenDataSuccess8686",
    "Platform2Holm_OnReveiveDataFailed",
    "Platform2Holm_OnDownloadFileProgress",
    "Platform2Holm_OnDownLoadFileResult",
    "Platform2Holm_OnPhotoResult",
    "Platform2Holm_OnGetProgrammeRunState",
    "Platform2Holm_OnRTSPInfoHandler",
    "Platform2Holm_OnUserLoginHandler",
};
constexpr size_t kMethodCount = sizeof(kMethods) / sizeof(kMethods[0]);

struct Seen {
    std::optional<std::vector<uint8_t>> data, screen;
    std::optional<std::pair<float, std::string>> progress;
    std::optional<std::pair<int, std::string>> result;
    std::optional<std::pair<bool, std::string>> photo;
    std::vector<std::string> log;
};
Seen g_seen;
host::RecvDataManager* g_rdm = nullptr;

bool Logged(const std::string& text) {
    for (const auto& line : g_seen.log)
        if (line.find(text) != std::string::npos) return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Console::SetSink([](engine::LogLevel, const std::string& line) { g_seen.log.push_back(line); });
    engine::Console::SetEnabled(true);
    g_rdm = engine::GameObject::Create("RecvDataManager")->AddComponent<host::RecvDataManager>();
    g_rdm->receiveDataHandler.Add([](const std::vector<uint8_t>& b) { g_seen.data = b; });
    g_rdm->receiveScreenDataHandler.Add([](const std::vector<uint8_t>& b) { g_seen.screen = b; });
    g_rdm->fileSendProgressHandler.Add([](float p, const std::string& f) { g_seen.progress.emplace(p, f); });
    g_rdm->onDownLoadFileResultHandler.Add([](int r, const std::string& f) { g_seen.result.emplace(r, f); });
    g_rdm->photoResoultHandler.Add([](bool ok, const std::string& p) { g_seen.photo.emplace(ok, p); });
    return 0;
}

// Input: a first byte below the number of known methods picks one, the rest is the text;
// otherwise the bytes up to the first "\n" are the method name and the rest is the text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::string method, arg;
    if (data[0] < kMethodCount) {
        method = kMethods[data[0]];
        arg.assign(reinterpret_cast<const char*>(data + 1), size - 1);
    } else {
        std::string all(reinterpret_cast<const char*>(data), size);
        size_t nl = all.find('\n');
        method = all.substr(0, nl);
        arg = nl == std::string::npos ? std::string() : all.substr(nl + 1);
    }
    g_seen = Seen{};
    bool known = false;
    for (const char* m : kMethods) known = known || method == m;

    // As the host calls back: by object name. Any exception escaping here is a finding.
    if (!hostactivity::HostMessages::Deliver("RecvDataManager", method, arg)) __builtin_trap();
    if (g_rdm->OnHostMessage(method, arg) != known) __builtin_trap();

    auto decoded = hostactivity::Base64::Decode(arg);
    if (decoded) {
        // Whatever decodes encodes to text that decodes to the same bytes.
        auto again = hostactivity::Base64::Decode(hostactivity::Base64::Encode(*decoded));
        if (!again || *again != *decoded) __builtin_trap();
    }
    {
        std::vector<uint8_t> raw(arg.begin(), arg.end());
        auto back = hostactivity::Base64::Decode(hostactivity::Base64::Encode(raw));
        if (!back || *back != raw) __builtin_trap();
    }

    size_t semi = arg.rfind(';');
    if (method == "Platform2Holm_OnReveiveDataSuccessIn9999") {
        if (g_seen.data.has_value() != decoded.has_value()) __builtin_trap();
        if (decoded && *g_seen.data != *decoded) __builtin_trap();
        if (g_seen.screen) __builtin_trap();
    } else if (method == "Platform2Holm_OnReceiveScreenDataSuccess8686") {
        if (g_seen.screen.has_value() != decoded.has_value()) __builtin_trap();
        if (decoded && *g_seen.screen != *decoded) __builtin_trap();
        if (g_seen.data) __builtin_trap();
    } else if (method == "Platform2Holm_OnDownloadFileProgress") {
        if (g_seen.progress.has_value() != (semi != std::string::npos)) __builtin_trap();
        if (g_seen.progress) {
            if (g_seen.progress->second != arg.substr(0, semi)) __builtin_trap();
            if (!std::isfinite(g_seen.progress->first)) __builtin_trap();
        }
    } else if (method == "Platform2Holm_OnDownLoadFileResult") {
        if (semi == std::string::npos && g_seen.result) __builtin_trap();
        if (g_seen.result && g_seen.result->second != arg.substr(0, semi)) __builtin_trap();
    } else if (method == "Platform2Holm_OnPhotoResult") {
        if (!g_seen.photo || g_seen.photo->first != (arg != "0") || g_seen.photo->second != arg) __builtin_trap();
    } else if (method == "Platform2Holm_OnReveiveDataFailed") {
        // The text is an argument of the log line, not its format.
        if (arg.find('\0') == std::string::npos && !Logged(arg)) __builtin_trap();
    } else if (method == "Platform2Holm_OnGetIp") {
        if (!arg.empty() && g_rdm->ip() != arg) __builtin_trap();
    } else if (method == "Platform2Holm_OnConnectResultCB") {
        if (g_rdm->IsConnected() != (arg == "Connect")) __builtin_trap();
    }
    if (!known && (g_seen.data || g_seen.screen || g_seen.progress || g_seen.result || g_seen.photo)) __builtin_trap();
    return 0;
}
