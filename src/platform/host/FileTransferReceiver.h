#pragma once
// FileTransferReceiver: the robot's side of the file transfer (docs/file-transfer.md). The
// virtual robot runs one; tests use it directly.
//
//   hostactivity::ReceiverConfig cfg;          // 127.0.0.1, port 0 = any free port
//   hostactivity::FileTransferReceiver rx(cfg, [&](const ReceivedFile& f, std::string* why) {
//       return FileVerdict::Accepted;          // called on a connection thread, once per whole file
//   });
//   rx.Start(&error); rx.port(); ... rx.Stop();
//
// Guarantees: the acceptor sees only whole files whose size and CRC-32 match the offer. A
// transfer that pauses or breaks leaves a partial, never handed on, kept (at most maxPartials,
// the oldest dropped first) so that the same file (name, size, CRC-32) resumes where it stopped.
// Names are untrusted text from the network (no NUL, at most 1024 bytes); the acceptor decides
// what they mean. Threads: one accept thread and one per connection (at most maxConnections;
// more are closed at once). Every public method may be called from any thread.
#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/host/Net.h"
#include "platform/host/TcpConnectionSet.h"

namespace hostactivity {

struct ReceiverConfig {
    std::string host = "127.0.0.1";
    uint16_t port = 10087;
    uint64_t maxFileSize = 256ull << 20;  // larger offers are refused with NoSpace
    int idleTimeoutMs = 30000;            // a connection silent this long is closed
    size_t maxPartials = 4;
    int maxConnections = 4;
};

struct ReceivedFile {
    std::string name;
    std::vector<uint8_t> data;
    int fileType = -1;
    int appType = -1;
};

enum class FileVerdict { Accepted, Refused, NoSpace };

class FileTransferReceiver {
public:
    using Acceptor = std::function<FileVerdict(const ReceivedFile&, std::string* why)>;

    FileTransferReceiver(ReceiverConfig config, Acceptor acceptor);
    ~FileTransferReceiver();
    FileTransferReceiver(const FileTransferReceiver&) = delete;
    FileTransferReceiver& operator=(const FileTransferReceiver&) = delete;

    bool Start(std::string* error = nullptr);
    void Stop();
    bool IsRunning() const { return _running; }
    uint16_t port() const { return _port; }

    // Faults for tests. Each connection is cut (closed without answer) once it has taken this
    // many chunk bytes (0 = never).
    void SetCutAfterBytes(uint64_t bytes) { _cutAfter = bytes; }
    // The next n chunks are answered as damaged.
    void SetCorruptChunks(int n) { _corrupt = n; }
    // Reads but never answers.
    void SetSilent(bool on) { _silent = on; }

    // Observations.
    int CompletedCount() const { return _completed; }
    size_t PartialCount() const;
    // Bytes held for an unfinished file of that name (0 when none).
    uint64_t PartialBytes(const std::string& name) const;

private:
    struct Partial {
        std::string name;
        uint64_t size = 0;
        uint32_t crc = 0;
        std::vector<uint8_t> data;
    };
    ReceiverConfig _cfg;
    Acceptor _acceptor;
    uint16_t _port = 0;
    std::atomic<bool> _running{false}, _stopping{false};
    std::atomic<uint64_t> _cutAfter{0};
    std::atomic<int> _corrupt{0};
    std::atomic<bool> _silent{false};
    std::atomic<int> _completed{0};

    TcpConnectionSet _conns;

    mutable std::mutex _partialMutex;
    std::list<Partial> _partials;  // oldest first

    void Serve(const Socket& s);
    Partial TakePartial(const std::string& name, uint64_t size, uint32_t crc);
    void KeepPartial(Partial p);
};

}  // namespace hostactivity
