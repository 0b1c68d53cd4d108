/*
 * Keeps interval timers in one vector and fires those that are due as time advances. The two
 * register methods only append and differ in the starting time they give; Advance does all the
 * firing, with Update supplying the frame time.
 */
#include "shell/TimerManager.h"

#include <algorithm>

#include "platform/engine/time/Clock.h"

namespace shell {

void TimerManager::RegisterEvent(double interval, int times, const PXEventCallBack& ev, engine::ObjectPtr body) {
    // Starting at the full interval makes the timer due at once: an interval of 2 starts at 2.
    list.push_back(Timer{interval, times, interval, std::move(body), ev});
}

void TimerManager::RegisterEventLater(double interval, int times, const PXEventCallBack& ev, engine::ObjectPtr body) {
    list.push_back(Timer{0, times, interval, std::move(body), ev});
}

void TimerManager::UnRegisterEvent(const PXEventCallBack& ev) {
    std::erase_if(list, [&](const Timer& t) { return t.callBack == ev; });
}

void TimerManager::ClearAll() {
    std::erase_if(list, [](const Timer& t) { return t.TotalTimes != -1; });
}

void TimerManager::Update() { Advance(engine::Time::deltaTime()); }

void TimerManager::Advance(double dt) {
    for (size_t i = 0; i < list.size(); ++i) {
        Timer& t = list[i];
        t.startTime += dt;
        if (!(t.TotalTimes > 0 || t.TotalTimes == -1)) continue;
        if (t.startTime + engine::TIME_EPSILON < t.Interval) continue;
        // Time beyond the interval is dropped: with an interval of 1 and a dt of 2.5 the timer
        // fires once, then waits a whole second again.
        t.startTime = 0;
        if (t.TotalTimes > 0) --t.TotalTimes;
        auto ev = std::make_shared<PXEvent>();
        ev->Body = t.Body;
        // The callback may change the list: keep what it needs before touching it.
        PXEventCallBack call = t.callBack;
        if (t.TotalTimes == 0) {
            // After this erase t no longer refers to this timer, so the call below uses only the
            // copies.
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            --i;  // wraps at 0 and comes back with ++i
        }
        if (call) call(ev);
    }
}

}  // namespace shell
