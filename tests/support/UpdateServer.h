#pragma once
// UpdateServer: a loopback HTTP server for resource tests. It serves the files of a folder
// (the layout botblocks-pack writes) and in-memory files, answers the update permission request
// "/api/v2/hotupdate/limit/valid" with a settable reply, and can be told to misbehave per path:
//   Refuse  answer 500;       Stall  accept and send nothing (until the server stops);
//   Drop    send part of the body (a random amount), then close;   Corrupt  flip one byte;
//   NotFound  answer 404.
// Faults are queued per path (each request takes the next one; an empty queue serves normally)
// or set for every path. Server-wide switches: SetRedirects answers every request first with a
// redirect to "/moved" + path (which serves the path), and SetForceGzip sends every body
// gzip-compressed with "Content-Encoding: gzip" whatever the client announced.
// Bound to 127.0.0.1 on an ephemeral port. Thread-safe.
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
}

namespace bbtest {

class UpdateServer {
public:
    enum class Fault { None, Refuse, Stall, Drop, Corrupt, NotFound };

    explicit UpdateServer(std::string root = "");
    ~UpdateServer();
    UpdateServer(const UpdateServer&) = delete;
    UpdateServer& operator=(const UpdateServer&) = delete;

    int port() const { return _port; }
    // "http://127.0.0.1:<port>"
    std::string host() const;

    void SetRoot(std::string root);
    void SetFile(const std::string& path, std::vector<uint8_t> bytes);
    void SetFile(const std::string& path, const std::string& text) { SetFile(path, std::vector<uint8_t>(text.begin(), text.end())); }
    void RemoveFile(const std::string& path);
    // The next requests of `path` meet these faults, one each, in order.
    void QueueFaults(const std::string& path, std::vector<Fault> faults);
    // Every request of every path meets this fault (None: off).
    void SetFaultForAll(Fault f);
    // Each file request is dropped with this probability (deterministic for a seed).
    void SetRandomDrop(double probability, uint32_t seed);
    // Every request of a path outside "/moved" is answered with `status` (301, 302, 307, ...)
    // and "Location: /moved<path>"; `hops` redirects in a row before the file is served
    // ("/moved/moved<path>" for two). 0 switches it off.
    void SetRedirects(int status, int hops = 1);
    int RedirectCount() const;
    void SetForceGzip(bool on);
    // JSON body of the permission reply (default: allowed).
    void SetValidReply(std::string json);

    int RequestCount(const std::string& path) const;
    int TotalRequests() const;
    std::vector<std::string> Requests() const;
    void ClearRequests();

private:
    std::unique_ptr<httplib::Server> _server;
    std::thread _thread;
    int _port = 0;
    mutable std::mutex _mutex;
    std::string _root;
    std::map<std::string, std::vector<uint8_t>> _files;
    std::map<std::string, std::vector<Fault>> _faults;
    Fault _all = Fault::None;
    double _dropProbability = 0;
    std::mt19937 _rng{1};
    std::string _validReply = R"({"code":100,"msg":"ok","data":{"code":1}})";
    std::vector<std::string> _requests;
    int _redirectStatus = 0, _redirectHops = 1, _redirects = 0;
    bool _gzip = false;

    // Answers the redirect when one is due; otherwise strips the "/moved" prefixes into `path`.
    bool Redirected(const httplib::Request& req, httplib::Response& res, std::string& path);
    void SetBody(httplib::Response& res, std::string body, const char* type);
    std::shared_ptr<std::atomic<bool>> _stopping = std::make_shared<std::atomic<bool>>(false);

    Fault TakeFault(const std::string& path);
    bool ReadFile(const std::string& path, std::vector<uint8_t>& out) const;
};

}  // namespace bbtest
