#pragma once
// Pinger: one reachability check, as a component that removes itself when it has reported.
// Start: an empty IP reports false at once. Otherwise a ping runs on a short-lived thread; each
// frame the component looks for its result: a finished ping logs "{0} ping time:{1}" and reports
// reachable when the round trip is 0 ms or more; a ping still running after `timeout` seconds of
// real time reports unreachable. Removing the component empties its handler, so at most one
// report is made; the thread is stopped and joined when the component goes.
// The platform ping is an unprivileged ICMP datagram socket (Linux "ping" sockets, allowed by
// net.ipv4.ping_group_range); where the system refuses it, a log line says so and the result is
// -1 (unreachable). SetPingFunction replaces it (tests).
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "shell/SingletonMono.h"

namespace connection {

class Pinger : public engine::Component {
public:
    // Round trip in milliseconds, or -1 for no answer; gives up after timeoutMs or when stop
    // turns true. Runs on the ping thread.
    using PingFunction = std::function<int(const std::string& ip, int timeoutMs, const std::atomic<bool>& stop)>;
    static void SetPingFunction(PingFunction f);  // empty: the ICMP ping
    static int IcmpPing(const std::string& ip, int timeoutMs, const std::atomic<bool>& stop);

    std::function<void(bool)> networkAccessStateHandler;
    std::string IP;
    float timeout = 1.0f;  // seconds of real time
    float startTime = 0;

    ~Pinger() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    struct Shared {
        std::atomic<bool> done{false};
        std::atomic<int> result{-1};
        std::atomic<bool> stop{false};
    };
    std::shared_ptr<Shared> _state;
    std::thread _thread;
    bool _reported = false;

    void Report(bool reachable);
    void StopThread();
};

}  // namespace connection
