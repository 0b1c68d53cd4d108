#pragma once
// TimerManager: interval timers that raise PXEvents, advanced only by Update (the owner calls
// it once per frame). Frame-loop thread only.
//
// Update walks the list by index (re-reading its length, so timers added by a callback are
// seen in the same walk): each timer gains the frame's delta time; a timer with firings left
// (TotalTimes > 0, or -1 for no end) whose startTime has reached Interval fires once: its
// startTime returns to 0, a finite count drops by one, a timer with no firings left is removed
// before its callback runs. A timer fires at most once per Update however long the frame was.
// Times are compared with engine::TIME_EPSILON so that 50 frames of 0.02 s make one second.
#include <vector>

#include "shell/PXEvent.h"
#include "shell/SingletonMono.h"

namespace shell {

class TimerManager : public PXSingleInstance<TimerManager> {
public:
    struct Timer {
        double startTime = 0;  // seconds since it last fired
        int TotalTimes = 0;    // firings left; -1 = without end
        double Interval = 0;   // seconds between firings
        engine::ObjectPtr Body;
        PXEventCallBack callBack;
    };

    // Fires at the next Update, then every `interval` seconds, `times` times (-1: no end).
    void RegisterEvent(double interval, int times, const PXEventCallBack& ev, engine::ObjectPtr body = nullptr);
    // Fires first `interval` seconds after the next Update.
    void RegisterEventLater(double interval, int times, const PXEventCallBack& ev, engine::ObjectPtr body = nullptr);
    // Removes every timer whose callback equals ev.
    void UnRegisterEvent(const PXEventCallBack& ev);
    // Removes every finite timer; those with TotalTimes == -1 stay.
    void ClearAll();

    void Init() override {}
    void Update() override;
    // Advances by dt seconds (Update uses the frame's delta time).
    void Advance(double dt);
    void UnInit() override { list.clear(); }

    const std::vector<Timer>& Timers() const { return list; }

private:
    std::vector<Timer> list;
};

}  // namespace shell
