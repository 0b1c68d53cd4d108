#pragma once
// WebRequest: one HTTP (or file://) transfer on libcurl's multi interface, driven from the frame
// loop. Nothing blocks: Send() queues the transfer; the shared multi handle is advanced at most
// once per frame, by the first reader of any request in that frame (isDone, progress, ...), so
// a routine that checks its request each frame drives every transfer that is running.
//
//   auto req = engine::WebRequest::Get(url);
//   req->Send();
//   co_await engine::WaitUntil([&] { return req->isDone(); });
//   if (req->error().empty()) use(req->bytes());
//
// Addresses: http(s)://, file:// and plain absolute paths (read as file://). Redirects are
// followed within the scheme of the address (never https -> http, never to file://), at most
// MAX_REDIRECTS; any other 3xx reply, and a status of 400 or more, is an error naming the status
// ("HTTP/1.1 404"). Compressed replies (gzip, deflate) are announced and decoded by libcurl.
// error() says why a transfer failed: the status, or libcurl's own detailed text. Frame-loop
// thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine {

class WebRequest : public std::enable_shared_from_this<WebRequest> {
public:
    using Form = std::vector<std::pair<std::string, std::string>>;

    static std::shared_ptr<WebRequest> Get(const std::string& url);
    // POST of url-encoded form fields.
    static std::shared_ptr<WebRequest> Post(const std::string& url, const Form& form);

    ~WebRequest();
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;

    // Whole-transfer limit in seconds (0 = none) and connect limit (default 10 s).
    void SetTimeout(double seconds) { _timeout = seconds; }
    void SetConnectTimeout(double seconds) { _connectTimeout = seconds; }
    static constexpr long MAX_REDIRECTS = 5;
    // On by default; off makes every 3xx reply an error.
    void SetFollowRedirects(bool follow) { _follow = follow; }
    // Starts the transfer (once).
    void Send();
    // Stops a running transfer; it ends with the error "aborted".
    void Abort();

    const std::string& url() const { return _url; }
    bool isDone();
    // Download progress 0..1 (1 when done). Without an announced size (a chunked or compressed
    // reply) it creeps towards 0.99 as bytes arrive, so that it moves while data flows and
    // stands still only when the transfer does.
    float progress();
    // Empty unless the transfer failed.
    const std::string& error();
    long responseCode();
    const std::vector<uint8_t>& bytes();
    std::string text();
    uint64_t downloadedBytes();

    // Advances every running transfer once for this frame (readers call it).
    static void PollOncePerFrame();
    // Waits up to `ms` for network activity of any running transfer (tests and tools that step
    // the loop by hand; never used on the frame loop of the app). Returns at once when none runs.
    static void WaitForActivity(int ms);
    // Number of transfers running.
    static size_t ActiveCount();

private:
    WebRequest() = default;
    friend struct WebRequestManager;
    struct Curl;
    std::string _url;
    std::string _postBody;
    bool _post = false;
    bool _sent = false;
    bool _done = false;
    bool _follow = true;
    double _timeout = 0;
    double _connectTimeout = 10;
    std::string _error;
    long _code = 0;
    std::vector<uint8_t> _data;
    uint64_t _dlNow = 0, _dlTotal = 0;
    void* _easy = nullptr;
    char _curlError[256] = {};

    void Finish(int curlCode);
};

}  // namespace engine
