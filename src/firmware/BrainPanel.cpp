/*
 * Runs the timer manager from the component's lifecycle and makes two kinds of web request as
 * coroutines on the frame loop. Both coroutines send a request, wait until it is done and parse
 * the reply as a JSON object. The version check ends by invoking one of three callback lists,
 * while the general request hands its result to the caller's function. Transport errors and
 * unusable replies are logged and reported as failure.
 */
#include "firmware/BrainPanel.h"

#include <nlohmann/json.hpp>

#include "host/CallManager.h"
#include "platform/engine/store/PlayerPrefs.h"
#include "platform/engine/web/WebRequest.h"
#include "resources/ResConf.h"
#include "shell/DebugUtil.h"
#include "shell/TimerManager.h"

namespace firmware {

using shell::DebugUtil;

namespace {

// Percent-encodes a query value (the version text comes from the robot).
std::string QueryEscape(const std::string& s) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // The unsigned type matters: bytes of 128 and up would be negative as a signed char, which
    // std::isalnum does not accept and which would index hex out of range. A space (0x20) becomes
    // "%20".
    for (unsigned char c : s) {
        if (std::isalnum(c) || c == '.' || c == '-' || c == '_' || c == '~') {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// A JSON member as text: strings as they are, numbers in decimal; none when absent or null.
std::optional<std::string> TextMember(const nlohmann::json& j, const char* key) {
    if (!j.is_object() || !j.contains(key) || j[key].is_null()) return std::nullopt;
    const auto& v = j[key];
    if (v.is_string()) return v.get<std::string>();
    if (v.is_number_integer()) return std::to_string(v.get<long long>());
    return v.dump();
}

}  // namespace

std::string BrainPanel::DefaultStmVersionHost() {
    std::string admin = engine::PlayerPrefs::GetString(resources::ResConf::ADMIN_HOST_KEY, resources::ResConf::DEFAULT_ADMIN_HOST);
    size_t scheme = admin.find("://");
    size_t hostStart = scheme == std::string::npos ? 0 : scheme + 3;
    size_t end = admin.find_first_of(":/", hostStart);
    return admin.substr(0, end) + ":81";
}

BrainPanel::BrainPanel() {
    _instance = this;
    Stm32VersionJsonUrl =
        engine::PlayerPrefs::GetString(STM_VERSION_HOST_KEY, DefaultStmVersionHost()) + STM_VERSION_PATH;
}

BrainPanel::~BrainPanel() {
    // Clears the pointer only if it still names this object, since a panel constructed later has
    // replaced it.
    if (_instance == this) _instance = nullptr;
}

void BrainPanel::Start() { shell::TimerManager::Instance()->Init(); }
void BrainPanel::Update() { shell::TimerManager::Instance()->Update(); }
void BrainPanel::OnDestroy() {
    if (_instance == this) _instance = nullptr;
    shell::TimerManager::Instance()->UnInit();
}

bool BrainPanel::StartCheckStm32Version(int) {
    StartCoroutine(CheckRoutine());
    return true;
}

void BrainPanel::RequestToJson(const std::string& url, std::function<void(const std::optional<std::string>&)> onFinished) {
    // The coroutine takes the URL and the callback by value, because it goes on after this call
    // has returned and the caller's string may be gone.
    StartCoroutine(JsonRoutine(url, std::move(onFinished)));
}

engine::Routine BrainPanel::CheckRoutine() {
    std::string version;
    if (auto* cm = host::CallManager::instance()) version = cm->OnGetSTM32Version().value_or("");
    std::string url = DebugUtil::Format(Stm32VersionJsonUrl, GetRobotSeries(0), QueryEscape(version));
    auto req = engine::WebRequest::Get(url);
    req->SetTimeout(10);
    req->Send();
    // A named awaiter: GCC 12 mishandles a temporary one whose lambda captures a local.
    engine::WaitUntil done([req] { return req->isDone(); });
    co_await done;
    if (!req->error().empty()) {
        DebugUtil::MyLogError("BrainPanel: {0} failed: {1}", url, req->error());
        if (!onUpgradeNetError.Empty()) onUpgradeNetError.Invoke();
        co_return;
    }
    bool upgrade = false;
    try {
        auto j = nlohmann::json::parse(req->text());
        if (!j.is_object()) throw std::runtime_error("not a JSON object");
        // TextMember makes the number 1 and the string "1" equal here. A missing "data" or "code"
        // leaves upgrade false, so the reply counts as current firmware, not as a failed check.
        if (j.contains("data") && j["data"].is_object()) upgrade = TextMember(j["data"], "code") == "1";
    } catch (const std::exception& e) {
        DebugUtil::MyLogError("BrainPanel: bad reply from {0}: {1}", url, std::string(e.what()));
        if (!onUpgradeNetError.Empty()) onUpgradeNetError.Invoke();
        co_return;
    }
    auto& list = upgrade ? onUpgrade : onUpgradeNew;
    if (!list.Empty()) list.Invoke();
}

engine::Routine BrainPanel::JsonRoutine(std::string url, std::function<void(const std::optional<std::string>&)> onFinished) {
    auto req = engine::WebRequest::Get(url);
    req->SetTimeout(10);
    req->Send();
    // A named awaiter: GCC 12 mishandles a temporary one whose lambda captures a local.
    engine::WaitUntil done([req] { return req->isDone(); });
    co_await done;
    std::optional<std::string> ans;
    if (req->error().empty()) {
        try {
            auto j = nlohmann::json::parse(req->text());
            if (!j.is_object()) throw std::runtime_error("not a JSON object");
            // A valid object without "ans" gives an empty text, whereas a failed request or bad
            // reply leaves ans without a value, so the callback can tell the two apart.
            ans = TextMember(j, "ans").value_or("");
        } catch (const std::exception& e) {
            DebugUtil::MyLogError("BrainPanel: bad reply from {0}: {1}", url, std::string(e.what()));
        }
    }
    if (onFinished) onFinished(ans);
}

}  // namespace firmware
