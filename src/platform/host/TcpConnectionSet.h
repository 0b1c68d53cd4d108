#pragma once
// TcpConnectionSet: the accepting side of a TCP server. One accept thread takes connections from
// a listening socket and serves each on a thread of its own (at most maxConnections at once, or
// any number with kNoLimit; connections past the limit are closed at once). Finished connections
// are joined as it goes. Stop shuts down the listener and every open connection and joins all
// threads.
//
//   hostactivity::TcpConnectionSet set(4);
//   set.Start(std::move(listener), [&](const Socket& s) { ... });   // on a connection thread
//   ... set.Stop();
//
// Every public method may be called from any thread.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/host/Net.h"

namespace hostactivity {

class TcpConnectionSet {
public:
    // Serves one connection; the connection is shut down when it returns.
    using Serve = std::function<void(const Socket&)>;

    // pollMs: how long the accept thread waits before it joins finished connections again.
    static constexpr int kNoLimit = -1;

    explicit TcpConnectionSet(int maxConnections, int pollMs = 100);
    ~TcpConnectionSet();
    TcpConnectionSet(const TcpConnectionSet&) = delete;
    TcpConnectionSet& operator=(const TcpConnectionSet&) = delete;

    // Takes over a listening socket and starts accepting (nothing when already running).
    void Start(Socket listener, Serve serve);
    void Stop();
    bool IsRunning() const { return _running; }

    // Shuts down the open connections now; their threads end and are joined later.
    void ShutdownAll();
    int OpenCount() const;
    // Connections served since construction.
    int AcceptedCount() const { return _accepted; }

private:
    struct Connection {
        Socket socket;
        std::thread thread;
        std::atomic<bool> done{false};
    };

    const int _maxConnections;
    const int _pollMs;
    Serve _serve;
    std::atomic<bool> _running{false}, _stopping{false};
    std::atomic<int> _accepted{0};
    Socket _listener;
    std::thread _acceptThread;
    mutable std::mutex _mutex;
    std::vector<std::unique_ptr<Connection>> _conns;

    void AcceptLoop();
    void ReapFinished();
};

}  // namespace hostactivity
