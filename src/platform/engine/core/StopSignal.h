#pragma once
// StopSignal: a stop flag for worker threads with a sleep that a stop cuts short.
//   Sleep(ms)  waits up to ms; false when the signal was raised (before or during the wait).
//   Raise()    sets the flag and wakes every sleeper; it stays raised.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace engine {

class StopSignal {
public:
    bool Sleep(int ms) {
        std::unique_lock lock(_m);
        _cv.wait_for(lock, std::chrono::milliseconds(ms), [&] { return stop.load(); });
        return !stop.load();
    }
    void Raise() {
        {
            std::lock_guard lock(_m);
            stop = true;
        }
        _cv.notify_all();
    }

    // Read by loops between blocking calls and by calls that poll it themselves.
    std::atomic<bool> stop{false};

private:
    std::mutex _m;
    std::condition_variable _cv;
};

}  // namespace engine
