#pragma once
// FileTransferSender: sends one local file to a robot's FileTransferReceiver
// (docs/file-transfer.md).
//
// Send() runs the whole transfer on the calling thread: it reads the file twice (once for the
// whole-file CRC-32, once chunk by chunk), so files of any size stream from disk. Each chunk waits
// for the robot's acknowledgement before the next goes (stop and wait); a chunk the robot reports
// as damaged is sent again, at most MAX_CHUNK_RETRIES times. A robot that already holds the start
// of the same file (name, size and CRC-32) from a paused or broken transfer answers with the offset
// to resume from. Pause() and Abort() may be called from any thread while Send() runs.
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "platform/host/FileTransferProtocol.h"
#include "platform/host/Net.h"

namespace hostactivity {

struct SendJob {
    std::string localPath;
    std::string remoteName;  // the name the robot stores the file under
    int fileType = -1;
    int appType = -1;
};

struct SenderOptions {
    Endpoint robot;
    int ioTimeoutMs = 10000;  // longest wait for the robot's answer to any message
    uint32_t chunkSize = ft::DEFAULT_CHUNK_SIZE;
};

class FileTransferSender {
public:
    // Fraction of the file the robot holds, 0 to 1; called after the offer and each acknowledged chunk.
    using Progress = std::function<void(double)>;

    TransferResult Send(const SendJob& job, const SenderOptions& options, const Progress& progress = nullptr,
                        std::string* why = nullptr);
    // The running transfer stops at once and reports Paused; the robot keeps what it has
    // acknowledged, so sending the same file again resumes.
    void Pause();
    // The running transfer stops at once (Disconnected).
    void Abort();

private:
    TransferResult Run(const SendJob& job, const SenderOptions& options, const Progress& progress, std::string* why);

    std::atomic<bool> _pause{false}, _abort{false};
    std::mutex _mutex;
    Socket* _socket = nullptr;
};

}  // namespace hostactivity
