/*
 * Keeps one record per connection, holding its socket, thread and done flag, and takes it through
 * accept, serve, shutdown and join. The accept thread adds records and joins finished ones between
 * accepts; Stop takes whatever is left. The mutex guards the vector of records, while the flags
 * and the counter are atomics.
 */
#include "platform/host/TcpConnectionSet.h"

namespace hostactivity {

TcpConnectionSet::TcpConnectionSet(int maxConnections, int pollMs) : _maxConnections(maxConnections), _pollMs(pollMs) {}

TcpConnectionSet::~TcpConnectionSet() { Stop(); }

void TcpConnectionSet::Start(Socket listener, Serve serve) {
    if (_running) return;
    _listener = std::move(listener);
    _serve = std::move(serve);
    _stopping = false;
    _running = true;
    _acceptThread = std::thread([this] { AcceptLoop(); });
}

void TcpConnectionSet::Stop() {
    if (!_running) return;
    // The flag is set before the shutdown, so an accept thread that wakes from its wait sees it
    // and leaves. The join comes before Close because that thread still uses the listener.
    _stopping = true;
    _listener.Shutdown();
    if (_acceptThread.joinable()) _acceptThread.join();
    _listener.Close();
    std::vector<std::unique_ptr<Connection>> conns;
    {
        // The accept thread has ended, so no record can be added after the swap. The joins run
        // outside the lock, so a serve function that calls OpenCount can still finish.
        std::lock_guard lock(_mutex);
        conns.swap(_conns);
    }
    for (auto& c : conns) c->socket.Shutdown();
    for (auto& c : conns)
        if (c->thread.joinable()) c->thread.join();
    _running = false;
}

void TcpConnectionSet::ShutdownAll() {
    std::lock_guard lock(_mutex);
    for (auto& c : _conns) c->socket.Shutdown();
}

int TcpConnectionSet::OpenCount() const {
    std::lock_guard lock(_mutex);
    int n = 0;
    for (const auto& c : _conns) n += c->done ? 0 : 1;
    return n;
}

void TcpConnectionSet::ReapFinished() {
    std::lock_guard lock(_mutex);
    for (auto it = _conns.begin(); it != _conns.end();) {
        if ((*it)->done) {
            // done is the last thing the thread writes, so joining under the lock is short.
            if ((*it)->thread.joinable()) (*it)->thread.join();
            it = _conns.erase(it);
        } else {
            ++it;
        }
    }
}

void TcpConnectionSet::AcceptLoop() {
    while (!_stopping) {
        int r = _listener.WaitReadable(_pollMs);
        if (_stopping || r < 0) break;
        if (r == 0) {
            ReapFinished();
            continue;
        }
        auto s = _listener.Accept(nullptr);
        if (!s) continue;
        // Finished records fill the limit until they are erased: with a limit of 4 and one of four
        // done, reaping first lets this connection in.
        ReapFinished();
        std::lock_guard lock(_mutex);
        if (_maxConnections != kNoLimit && int(_conns.size()) >= _maxConnections) continue;  // closed by going out of scope
        ++_accepted;
        auto c = std::make_unique<Connection>();
        c->socket = std::move(*s);
        Connection* raw = c.get();
        _conns.push_back(std::move(c));
        raw->thread = std::thread([this, raw] {
            _serve(raw->socket);
            // The peer sees the end now; the descriptor is closed by whoever joins this thread,
            // so Stop never shuts down a number the system may have handed out again.
            raw->socket.Shutdown();
            raw->done = true;
        });
    }
}

}  // namespace hostactivity
