/*
 * Runs web and local file transfers through one shared libcurl multi handle, driven from the
 * caller's thread. Send configures an easy handle and adds it to the manager, and from then on a
 * transfer advances only when something polls. Most status getters poll first, while bytes(),
 * text() and downloadedBytes() just read what has arrived. A request owns its easy handle until
 * Finish or Remove frees it and clears `_easy`.
 */
#include "platform/engine/web/WebRequest.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <unordered_map>

#include "platform/engine/time/Clock.h"

namespace engine {

struct WebRequestManager {
    CURLM* multi = nullptr;
    // Holds raw pointers, so a request must take itself out before it dies; its destructor does
    // this through Remove.
    std::unordered_map<CURL*, WebRequest*> running;
    int64_t lastFrame = -1;
    double lastRealtime = -1;

    // Never destroyed: requests held by objects that outlive static destruction still find it.
    static WebRequestManager& Get() {
        static auto* m = new WebRequestManager();
        return *m;
    }
    WebRequestManager() {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        multi = curl_multi_init();
    }
    ~WebRequestManager() {
        for (auto& [e, r] : running) {
            curl_multi_remove_handle(multi, e);
            curl_easy_cleanup(e);
            r->_easy = nullptr;
        }
        curl_multi_cleanup(multi);
    }

    void Poll() {
        if (running.empty()) return;
        int still = 0;
        // Does the work that is possible now and returns without waiting, so a poll does not hold
        // up the frame.
        curl_multi_perform(multi, &still);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            CURL* e = msg->easy_handle;
            auto it = running.find(e);
            if (it == running.end()) continue;
            WebRequest* r = it->second;
            running.erase(it);
            curl_multi_remove_handle(multi, e);
            r->Finish(msg->data.result);
        }
    }

    // Has no effect on a request that was never sent or has finished, because `_easy` is null
    // then. A running handle must leave the multi handle before it is freed.
    void Remove(WebRequest* r) {
        auto* e = static_cast<CURL*>(r->_easy);
        if (!e) return;
        if (running.erase(e)) curl_multi_remove_handle(multi, e);
        curl_easy_cleanup(e);
        r->_easy = nullptr;
    }
};

namespace {

size_t OnData(char* p, size_t size, size_t n, void* user) {
    auto* data = static_cast<std::vector<uint8_t>*>(user);
    data->insert(data->end(), reinterpret_cast<uint8_t*>(p), reinterpret_cast<uint8_t*>(p) + size * n);
    // Any other count would tell libcurl to fail the transfer.
    return size * n;
}

// A local file's address carries the raw path ("file:///" + path, or the path itself); curl wants
// a URL, so every byte of the path but unreserved ones and "/" is percent-encoded (a space, "#",
// "?" or "%" in a directory name would otherwise break the read).
std::string FileUrl(const std::string& path) {
    static const char* digits = "0123456789ABCDEF";
    std::string out = "file://";
    // Read as unsigned, since a negative char would be invalid for isalnum and as an index into
    // the digits.
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
            out += static_cast<char>(c);
        } else {
            // The high half of the byte comes first: a space, 0x20, becomes "%20".
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 15];
        }
    }
    return out;
}

std::string Escape(const std::string& s) {
    // The result is libcurl's memory, so it is copied and given back with curl_free. A failed
    // escape yields an empty string.
    char* e = curl_easy_escape(nullptr, s.c_str(), static_cast<int>(s.size()));
    std::string out = e ? e : "";
    curl_free(e);
    return out;
}

}  // namespace

std::shared_ptr<WebRequest> WebRequest::Get(const std::string& url) {
    auto r = std::shared_ptr<WebRequest>(new WebRequest());
    r->_url = url;
    return r;
}

std::shared_ptr<WebRequest> WebRequest::Post(const std::string& url, const Form& form) {
    auto r = Get(url);
    r->_post = true;
    // Names and values are escaped one by one, so an "&" or "=" inside them cannot be taken for a
    // separator.
    for (const auto& [k, v] : form) {
        if (!r->_postBody.empty()) r->_postBody += "&";
        r->_postBody += Escape(k) + "=" + Escape(v);
    }
    return r;
}

// libcurl holds pointers into this object, so a running transfer has to be dropped before the
// members go.
WebRequest::~WebRequest() { WebRequestManager::Get().Remove(this); }

void WebRequest::Send() {
    // A request is sent once; further calls do nothing.
    if (_sent) return;
    _sent = true;
    auto& m = WebRequestManager::Get();
    CURL* e = curl_easy_init();
    if (!e) {
        // A failed start counts as done with an error, so code waiting on isDone() still ends.
        _done = true;
        _error = "cannot create a transfer";
        return;
    }
    _easy = e;
    std::string url = _url;
    if (!url.empty() && url[0] == '/') url = FileUrl(url);
    else if (url.rfind("file://", 0) == 0) url = FileUrl(url.substr(7));
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &OnData);
    // libcurl keeps this pointer and the one to `_curlError`, and writes through them while the
    // transfer runs.
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &_data);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, _curlError);
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, _follow ? 1L : 0L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, MAX_REDIRECTS);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https,file");
    // A redirect keeps the scheme it started with: no downgrade to http, no jump to a local file.
    std::string scheme = url.substr(0, 6);
    // Schemes ignore case. Six characters are enough to tell "https:" from "http:/".
    for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, scheme == "https:" ? "https" : "http");
    curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");  // every encoding libcurl decodes
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(_connectTimeout * 1000));
    // Zero or less sets no limit on the whole transfer; the connect timeout still applies.
    if (_timeout > 0) curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(_timeout * 1000));
    if (_post) {
        curl_easy_setopt(e, CURLOPT_POST, 1L);
        // libcurl does not copy this text, so `_postBody` must stay unchanged until the transfer
        // ends.
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, _postBody.c_str());
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE, static_cast<long>(_postBody.size()));
        // A moved form is posted again to its new place (303 alone turns it into a GET).
        curl_easy_setopt(e, CURLOPT_POSTREDIR, static_cast<long>(CURL_REDIR_POST_301 | CURL_REDIR_POST_302));
    }
    curl_easy_setopt(e, CURLOPT_PRIVATE, this);
    if (curl_multi_add_handle(m.multi, e) != CURLM_OK) {
        // The handle is not in `running` yet, so Remove only frees it.
        m.Remove(this);
        _done = true;
        _error = "cannot start the transfer";
        return;
    }
    m.running[e] = this;
}

void WebRequest::Abort() {
    if (_done) return;
    WebRequestManager::Get().Remove(this);
    _done = true;
    _error = "aborted";
}

// Reads the status and length from the handle, so it is freed last.
void WebRequest::Finish(int code) {
    auto* e = static_cast<CURL*>(_easy);
    curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &_code);
    curl_off_t total = 0;
    curl_easy_getinfo(e, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &total);
    _done = true;
    if (code != CURLE_OK) {
        // libcurl's text for the code, and its detail of this transfer (address, port, OS error).
        _error = curl_easy_strerror(static_cast<CURLcode>(code));
        std::string detail = _curlError;
        while (!detail.empty() && (detail.back() == '\n' || detail.back() == '\r')) detail.pop_back();
        // The detail is added only when it says more than the general text.
        if (!detail.empty() && detail != _error) _error += " (" + detail + ")";
        if (_code >= 300 && _code < 400) _error += " (HTTP/1.1 " + std::to_string(_code) + ")";
    } else if (_code >= 300) {
        // A 3xx here is one that was not followed (none to follow, or following is off).
        _error = "HTTP/1.1 " + std::to_string(_code);
    }
    _dlNow = _data.size();
    // With no announced length, the received size serves as the total.
    _dlTotal = total > 0 ? static_cast<uint64_t>(total) : _data.size();
    curl_easy_cleanup(e);
    _easy = nullptr;
}

void WebRequest::PollOncePerFrame() {
    auto& m = WebRequestManager::Get();
    int64_t frame = Time::frameCount();
    double rt = Time::realtimeSinceStartup();
    // Both must be unchanged to skip, so a loop that waits inside one frame still makes progress
    // once the realtime clock moves.
    if (frame == m.lastFrame && rt == m.lastRealtime) return;
    m.lastFrame = frame;
    m.lastRealtime = rt;
    m.Poll();
}

// Sleeps until a transfer has activity or `ms` runs out, and returns at once when none is running.
// It does not advance the transfers; a later poll does.
void WebRequest::WaitForActivity(int ms) {
    auto& m = WebRequestManager::Get();
    if (m.running.empty()) return;
    int n = 0;
    curl_multi_poll(m.multi, nullptr, 0, ms, &n);
}

size_t WebRequest::ActiveCount() { return WebRequestManager::Get().running.size(); }

bool WebRequest::isDone() {
    PollOncePerFrame();
    return _done;
}

float WebRequest::progress() {
    PollOncePerFrame();
    if (_done) return 1.0f;
    if (auto* e = static_cast<CURL*>(_easy)) {
        curl_off_t now = 0, total = 0;
        curl_easy_getinfo(e, CURLINFO_SIZE_DOWNLOAD_T, &now);
        curl_easy_getinfo(e, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &total);
        _dlNow = static_cast<uint64_t>(std::max<curl_off_t>(now, 0));
        // libcurl reports an unknown length as -1, which becomes 0 here and selects the estimate
        // below.
        _dlTotal = static_cast<uint64_t>(std::max<curl_off_t>(total, 0));
    }
    if (_dlTotal == 0) {
        // With no known length the value creeps towards 0.99 and stays below 1 until done: 1 MiB
        // received gives 0.495.
        const double now = static_cast<double>(_dlNow);
        return static_cast<float>(0.99 * now / (now + 1048576.0));
    }
    return std::min(1.0f, static_cast<float>(static_cast<double>(_dlNow) / static_cast<double>(_dlTotal)));
}

const std::string& WebRequest::error() {
    PollOncePerFrame();
    return _error;
}

long WebRequest::responseCode() {
    PollOncePerFrame();
    return _code;
}

// Refers to the live buffer, which grows during later polls, so pointers into it do not last while
// the transfer runs.
const std::vector<uint8_t>& WebRequest::bytes() { return _data; }

std::string WebRequest::text() { return std::string(_data.begin(), _data.end()); }

// Counts bytes as stored, after any content decoding.
uint64_t WebRequest::downloadedBytes() { return _data.size(); }

}  // namespace engine
