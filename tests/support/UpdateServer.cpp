/*
 * Runs an HTTP server on a thread of its own and takes requests through the same stages: redirect
 * check, request log, one fault decision, then the body. The test changes settings while handlers
 * read them, so both sides go through one mutex, which is released before any sleep, disk read or
 * compression. A stop flag kept outside that mutex lets stalled handlers finish when the server is
 * destroyed.
 */
#include "support/UpdateServer.h"

#include <httplib.h>
#include <zlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>

namespace bbtest {

namespace {

constexpr const char* kMoved = "/moved";

std::string Gzip(const std::string& in) {
    z_stream z{};
    // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own
    // format, which "Content-Encoding: gzip" requires.
    deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    // Sized for the worst case, so a single deflate call with Z_FINISH can complete without an
    // output loop.
    std::string out(deflateBound(&z, in.size()) + 32, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

}  // namespace

UpdateServer::UpdateServer(std::string root) : _server(std::make_unique<httplib::Server>()), _root(std::move(root)) {
    auto& s = *_server;
    s.set_keep_alive_max_count(1);  // no idle connections to wait for at stop
    // The optional prefixes let a redirected request reach this handler again. Only Stall and
    // Refuse change the answer here; another fault taken for this path is used up and the normal
    // reply goes out.
    s.Post(R"((/moved)*/api/v2/hotupdate/limit/valid)", [this](const httplib::Request& req, httplib::Response& res) {
        Fault f;
        std::string body, path;
        if (Redirected(req, res, path)) return;
        {
            std::lock_guard l(_mutex);
            _requests.push_back(path);
            body = _validReply;
        }
        f = TakeFault(path);
        if (f == Fault::Stall) {
            // Stalls for 3000 waits of 10 ms, about 30 seconds, unless the destructor raises the
            // flag earlier.
            for (int i = 0; i < 3000 && !*_stopping; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            res.status = 500;
            return;
        }
        if (f == Fault::Refuse) {
            res.status = 500;
            return;
        }
        SetBody(res, body, "application/json");
    });
    s.Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
        std::string path;
        if (Redirected(req, res, path)) return;
        {
            std::lock_guard l(_mutex);
            _requests.push_back(path);
        }
        // Taken before the file lookup, so a queued fault is used up even when the path does not
        // exist.
        Fault f = TakeFault(path);
        if (f == Fault::Stall) {
            for (int i = 0; i < 3000 && !*_stopping; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            res.status = 500;
            return;
        }
        if (f == Fault::Refuse) {
            res.status = 500;
            return;
        }
        std::vector<uint8_t> body;
        if (f == Fault::NotFound || !ReadFile(path, body)) {
            res.status = 404;
            return;
        }
        // XOR with a nonzero mask is certain to change the byte while the length stays right; in a
        // 10-byte body it hits index 5.
        if (f == Fault::Corrupt && !body.empty()) body[body.size() / 2] ^= 0x5A;
        if (f == Fault::Drop) {
            // The content provider runs after this handler has returned, so it must share
            // ownership of the bytes.
            auto data = std::make_shared<std::vector<uint8_t>>(std::move(body));
            size_t cut;
            {
                std::lock_guard l(_mutex);
                // The remainder keeps the cut below the full size: a 100-byte file sends 0 to 99
                // bytes while 101 are announced.
                cut = data->empty() ? 0 : _rng() % data->size();
            }
            size_t total = data->size() + 1;  // always short of the announced length
            res.set_content_provider(total, "application/octet-stream",
                                     [data, cut](size_t offset, size_t, httplib::DataSink& sink) {
                                         if (offset < cut) sink.write(reinterpret_cast<const char*>(data->data()) + offset, cut - offset);
                                         return offset < cut;  // false closes the connection
                                     });
            return;
        }
        SetBody(res, std::string(body.begin(), body.end()), "application/octet-stream");
    });
    _port = s.bind_to_any_port("127.0.0.1");
    _thread = std::thread([this] { _server->listen_after_bind(); });
    // Waits up to about two seconds for the listener to run, so that a request or a stop right
    // after construction meets a live server.
    for (int i = 0; i < 2000 && !_server->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// The flag must be raised before stop and join, or the join would wait for stalled handlers to run
// out their time. The join comes last because the handlers use this object's members.
UpdateServer::~UpdateServer() {
    *_stopping = true;
    _server->stop();
    if (_thread.joinable()) _thread.join();
}

std::string UpdateServer::host() const { return "http://127.0.0.1:" + std::to_string(_port); }

void UpdateServer::SetRoot(std::string root) {
    std::lock_guard l(_mutex);
    _root = std::move(root);
}

void UpdateServer::SetFile(const std::string& path, std::vector<uint8_t> bytes) {
    std::lock_guard l(_mutex);
    _files[path] = std::move(bytes);
}

void UpdateServer::RemoveFile(const std::string& path) {
    std::lock_guard l(_mutex);
    _files.erase(path);
}

void UpdateServer::QueueFaults(const std::string& path, std::vector<Fault> faults) {
    std::lock_guard l(_mutex);
    auto& q = _faults[path];
    q.insert(q.end(), faults.begin(), faults.end());
}

void UpdateServer::SetFaultForAll(Fault f) {
    std::lock_guard l(_mutex);
    _all = f;
}

void UpdateServer::SetRandomDrop(double probability, uint32_t seed) {
    std::lock_guard l(_mutex);
    _dropProbability = probability;
    _rng.seed(seed);
}

// Sets `path` to the plain path in either case, so logs, faults and files never depend on the
// prefixes. With two hops, "/a" goes to "/moved/a", then to "/moved/moved/a", which is served as
// "/a". Redirect answers are counted separately and do not enter the request log.
bool UpdateServer::Redirected(const httplib::Request& req, httplib::Response& res, std::string& path) {
    path = req.path;
    int hops = 0;
    while (path.rfind(kMoved, 0) == 0) {
        path = path.substr(std::char_traits<char>::length(kMoved));
        ++hops;
    }
    std::lock_guard l(_mutex);
    if (_redirectStatus == 0 || hops >= _redirectHops) return false;
    ++_redirects;
    res.status = _redirectStatus;
    res.set_header("Location", kMoved + req.path);
    res.set_content("<html>moved</html>", "text/html");
    return true;
}

void UpdateServer::SetBody(httplib::Response& res, std::string body, const char* type) {
    bool gzip;
    {
        std::lock_guard l(_mutex);
        gzip = _gzip;
    }
    if (!gzip) {
        res.set_content(std::move(body), type);
        return;
    }
    // An opaque type: the server library does not compress it a second time.
    res.set_header("Content-Encoding", "gzip");
    res.set_content(Gzip(body), "application/octet-stream");
}

void UpdateServer::SetRedirects(int status, int hops) {
    std::lock_guard l(_mutex);
    _redirectStatus = status;
    _redirectHops = hops;
}

int UpdateServer::RedirectCount() const {
    std::lock_guard l(_mutex);
    return _redirects;
}

void UpdateServer::SetForceGzip(bool on) {
    std::lock_guard l(_mutex);
    _gzip = on;
}

void UpdateServer::SetValidReply(std::string json) {
    std::lock_guard l(_mutex);
    _validReply = std::move(json);
}

// The path's own queue wins over the fault for all paths, which wins over the random drop. A
// queued None therefore forces one normal answer even while a general fault is set.
UpdateServer::Fault UpdateServer::TakeFault(const std::string& path) {
    std::lock_guard l(_mutex);
    auto it = _faults.find(path);
    if (it != _faults.end() && !it->second.empty()) {
        Fault f = it->second.front();
        it->second.erase(it->second.begin());
        return f;
    }
    if (_all != Fault::None) return _all;
    if (_dropProbability > 0 && std::uniform_real_distribution<double>(0, 1)(_rng) < _dropProbability) return Fault::Drop;
    return Fault::None;
}

// In-memory files hide files of the same path on disk. With an empty root only the in-memory ones
// are served, and a path containing ".." is not looked up on disk.
bool UpdateServer::ReadFile(const std::string& path, std::vector<uint8_t>& out) const {
    std::string root;
    {
        std::lock_guard l(_mutex);
        if (auto it = _files.find(path); it != _files.end()) {
            out = it->second;
            return true;
        }
        root = _root;
    }
    if (root.empty() || path.find("..") != std::string::npos) return false;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(root + path, ec)) return false;
    std::ifstream f(root + path, std::ios::binary);
    if (!f) return false;
    out.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    return true;
}

int UpdateServer::RequestCount(const std::string& path) const {
    std::lock_guard l(_mutex);
    int n = 0;
    for (auto& r : _requests) n += r == path;
    return n;
}

int UpdateServer::TotalRequests() const {
    std::lock_guard l(_mutex);
    return static_cast<int>(_requests.size());
}

std::vector<std::string> UpdateServer::Requests() const {
    std::lock_guard l(_mutex);
    return _requests;
}

void UpdateServer::ClearRequests() {
    std::lock_guard l(_mutex);
    _requests.clear();
}

}  // namespace bbtest
