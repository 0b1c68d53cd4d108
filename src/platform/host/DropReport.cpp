#include "platform/host/DropReport.h"

#include "platform/engine/time/Clock.h"

namespace hostactivity {

DropReport::DropReport(double intervalSeconds, Clock clock)
    : _interval(intervalSeconds), _clock(clock ? std::move(clock) : Clock([] { return engine::Time::realtimeSinceStartup(); })) {}

uint64_t DropReport::Count(uint64_t n) {
    if (n == 0) return 0;
    double now = _clock();
    std::lock_guard lock(_mutex);
    _total += n;
    _unreported += n;
    // A clock that went back (a new run of the loop) starts a new interval.
    if (_reported && now >= _lastReport && now - _lastReport < _interval) return 0;
    _reported = true;
    _lastReport = now;
    uint64_t out = _unreported;
    _unreported = 0;
    return out;
}

uint64_t DropReport::total() const {
    std::lock_guard lock(_mutex);
    return _total;
}

}  // namespace hostactivity
