#pragma once
// DropReport: counts what a bounded queue fed from the network had to drop, and says when to
// log it: the first drop at once, later ones gathered into one line at most once per interval
// of real time (the frame loop's realtime clock by default, so a flood costs a log line a second,
// not a line per datagram). Any thread.
//
//   if (uint64_t n = drops.Count()) Log("robot data: " + std::to_string(n) + " frames dropped");
#include <cstdint>
#include <functional>
#include <mutex>

namespace hostactivity {

class DropReport {
public:
    using Clock = std::function<double()>;  // seconds

    explicit DropReport(double intervalSeconds = 1.0, Clock clock = {});

    // Counts n drops. Returns the number to report now (all drops since the last report), or 0
    // when the last report is less than an interval ago.
    uint64_t Count(uint64_t n = 1);
    uint64_t total() const;

private:
    const double _interval;
    const Clock _clock;
    mutable std::mutex _mutex;
    uint64_t _total = 0;
    uint64_t _unreported = 0;
    double _lastReport = 0;
    bool _reported = false;
};

}  // namespace hostactivity
