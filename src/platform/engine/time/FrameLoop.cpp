/*
 * Drives everything that happens over time, one frame per Step: it moves the clock, then runs
 * posted calls, due delays, coroutines, tweens, scene steps and hooks in a fixed order. Delays
 * wait in a queue for each kind of time, and coroutines suspend by leaving a wait record that a
 * later pass checks against the clock. Work added while a list is being run is generally held for
 * a later pass, and removal mostly just marks an entry, so the lists can be changed from inside
 * the callbacks. Only the posted calls have a mutex; the rest belongs to the frame-loop thread.
 */
#include "platform/engine/time/FrameLoop.h"

#include <algorithm>
#include <chrono>
#include <queue>
#include <thread>

#include "platform/engine/core/Console.h"
#include "platform/engine/time/TweenRunner.h"

namespace engine {

// Shared by the queue and the handles given out, so a handle can still be asked about a call that
// has already left the queue.
struct DelayState {
    std::function<void()> fn;
    double due = 0;
    uint64_t seq = 0;
    TimeKind kind = TimeKind::Scaled;
    bool cancelled = false;
    bool fired = false;
};

// The entry stays in the queue until it falls due, but its function, and whatever that captured,
// is released now.
void DelayHandle::Cancel() {
    if (_s) {
        _s->cancelled = true;
        _s->fn = nullptr;
    }
}
bool DelayHandle::IsPending() const { return _s && !_s->cancelled && !_s->fired; }

// root is the frame to destroy, current the one to resume. When A awaits B and B waits for a
// second, root is A and current is B; once B ends, current goes back to A.
struct RoutineEntry {
    uint64_t id = 0;
    const void* owner = nullptr;
    Routine::Handle root;
    Routine::Handle current;  // innermost running coroutine
    bool stopped = false;
    bool finished = false;
};

namespace {
// priority_queue keeps the greatest element on top, so the comparison is reversed to bring up the
// earliest due time. Equal times run in the order they were added: of two calls due at 1.0 with
// seq 4 and 5, 4 runs first.
struct DelayOrder {
    bool operator()(const std::shared_ptr<DelayState>& a, const std::shared_ptr<DelayState>& b) const {
        if (a->due != b->due) return a->due > b->due;
        return a->seq > b->seq;
    }
};
using DelayQueue = std::priority_queue<std::shared_ptr<DelayState>, std::vector<std::shared_ptr<DelayState>>, DelayOrder>;

struct Hook {
    uint64_t id;
    LoopPhase phase;
    std::function<void()> fn;
};
}  // namespace

struct FrameLoop::Impl {
    // Indexed by the numeric value of TimeKind, which must agree with the order of the times in
    // FireDelayed.
    DelayQueue queues[3];
    uint64_t delaySeq = 1;
    std::vector<std::unique_ptr<RoutineEntry>> routines;
    uint64_t routineSeq = 1;
    std::vector<Hook> hooks;
    uint64_t hookSeq = 1;
    SceneSteps scene;
    std::vector<std::pair<uint64_t, std::function<void()>>> resetListeners;
    uint64_t resetSeq = 1;
    std::mutex postMutex;
    std::vector<std::function<void()>> posted;
};

FrameLoop& FrameLoop::Main() {
    static FrameLoop loop;
    return loop;
}

FrameLoop::FrameLoop() : _impl(std::make_unique<Impl>()) {}

FrameLoop::~FrameLoop() {
    for (auto& r : _impl->routines)
        if (r->root) r->root.destroy();
}

// Scene steps, reset listeners and the id counters survive. As ids go on counting, a handle from
// before the reset cannot match a routine started later. Listeners run last and find the clock at
// zero and the queues empty.
void FrameLoop::Reset() {
    for (auto& r : _impl->routines)
        if (r->root) r->root.destroy();
    _impl->routines.clear();
    for (auto& q : _impl->queues) q = DelayQueue();
    _impl->hooks.clear();
    {
        std::lock_guard lock(_impl->postMutex);
        _impl->posted.clear();
    }
    TweenRunner::Instance().Clear();
    _clock.time = _clock.unscaledTime = _clock.fixedTime = 0;
    _clock.realtime = 0;
    _clock.deltaTime = _clock.unscaledDeltaTime = 0;
    _clock.timeScale = 1;
    _clock.frameCount = 0;
    // Listeners may add or remove listeners; the ones present now are called.
    const auto listeners = _impl->resetListeners;
    for (const auto& [id, fn] : listeners) fn();
}

void FrameLoop::SetScene(SceneSteps steps) { _impl->scene = std::move(steps); }

uint64_t FrameLoop::AddResetListener(std::function<void()> fn) {
    const uint64_t id = _impl->resetSeq++;
    _impl->resetListeners.emplace_back(id, std::move(fn));
    return id;
}

void FrameLoop::RemoveResetListener(uint64_t id) {
    auto& l = _impl->resetListeners;
    l.erase(std::remove_if(l.begin(), l.end(), [id](const auto& e) { return e.first == id; }), l.end());
}

void FrameLoop::Step(double dt, double realDt) {
    _inFrame = true;
    auto& c = _clock;
    c.unscaledDeltaTime = dt;
    // The clamp comes before the scale: a dt of 0.5 with the limit 1/3 and timeScale 2 gives a
    // deltaTime of about 0.667, while unscaledTime still moves on by 0.5.
    c.deltaTime = std::min(dt, c.maximumDeltaTime) * c.timeScale;
    c.time += c.deltaTime;
    c.unscaledTime += dt;
    // A separate load and store, which relies on the frame-loop thread being the only writer.
    c.realtime = c.realtime.load() + realDt;
    ++c.frameCount;

    std::vector<std::function<void()>> posted;
    {
        std::lock_guard lock(_impl->postMutex);
        // Taking the list under the lock and running it unlocked lets a posted call use Post
        // itself; what it adds runs next frame.
        posted.swap(_impl->posted);
    }
    for (auto& fn : posted) {
        try {
            fn();
        } catch (const std::exception& e) {
            Console::Error(std::string("posted call failed: ") + e.what());
        }
    }

    // Delays and routines come before the scene's update, so it already sees their effects in this
    // frame.
    FireDelayed();
    ResumeRoutines(false);
    RunHooks(LoopPhase::PreUpdate);
    TweenRunner::Instance().Advance(c.deltaTime, c.unscaledDeltaTime);

    const SceneSteps& scene = _impl->scene;
    if (scene.start) scene.start();
    if (scene.update) scene.update();
    RunHooks(LoopPhase::Update);

    // Physics catches up with scaled time in whole steps. With steps of 0.02 and frames of 0.05,
    // the first frame makes two (to 0.04) and the second three (to 0.10). The epsilon stops
    // rounding from putting off a step that is exactly due, and the clamp on dt limits a long
    // stall to about 17 steps at normal speed.
    while (c.fixedTime + c.fixedDeltaTime <= c.time + TIME_EPSILON) {
        c.fixedTime += c.fixedDeltaTime;
        if (scene.fixedUpdate) scene.fixedUpdate();
        RunHooks(LoopPhase::FixedUpdate);
        RunHooks(LoopPhase::PhysicsStep);
    }

    if (scene.lateUpdate) scene.lateUpdate();
    RunHooks(LoopPhase::LateUpdate);
    // What this frame made (a program opened, a block taken from the palette) starts before the
    // frame is drawn, so that it is never shown before it has laid itself out. Its first Update
    // comes with the next frame.
    if (scene.start) scene.start();

    // A second pass, only for routines waiting for the end of the frame.
    ResumeRoutines(true);
    RunHooks(LoopPhase::EndOfFrame);
    if (scene.endOfFrame) scene.endOfFrame();
    _inFrame = false;
}

void FrameLoop::StepFrames(int count, double dt) {
    for (int i = 0; i < count; ++i) Step(dt);
}

void FrameLoop::Advance(double seconds, double dt) {
    // The last step is shortened to land on the end time: at time scale 1, advancing 0.05 with dt
    // 0.02 takes steps of 0.02, 0.02 and 0.01.
    double end = _clock.time + seconds;
    while (_clock.time + TIME_EPSILON < end) Step(std::min(dt, end - _clock.time));
}

void FrameLoop::RunRealtime(double targetFps, const std::function<bool()>& keepRunning) {
    using clock = std::chrono::steady_clock;
    // Rates below 1 are raised to 1, which also avoids dividing by zero.
    const auto frame = std::chrono::duration<double>(1.0 / std::max(1.0, targetFps));
    auto last = clock::now();
    while (keepRunning()) {
        auto now = clock::now();
        double dt = std::chrono::duration<double>(now - last).count();
        last = now;
        Step(dt, dt);
        // Counted from this frame's start, so the work done in it is part of the interval. After a
        // slow frame the deadline has passed and the loop goes on at once, with no burst of frames
        // to make up.
        auto next = now + std::chrono::duration_cast<clock::duration>(frame);
        std::this_thread::sleep_until(next);
    }
}

DelayHandle FrameLoop::Delay(double seconds, std::function<void()> fn, TimeKind kind) {
    auto s = std::make_shared<DelayState>();
    s->fn = std::move(fn);
    s->kind = kind;
    double now = kind == TimeKind::Scaled ? _clock.time : kind == TimeKind::Unscaled ? _clock.unscaledTime : _clock.realtime.load();
    // Negative delays count as zero. Even then the call waits for the next FireDelayed pass.
    s->due = now + std::max(0.0, seconds);
    s->seq = _impl->delaySeq++;
    _impl->queues[static_cast<int>(kind)].push(s);
    return DelayHandle(s);
}

// Cancelled calls are counted until their due time removes them.
size_t FrameLoop::PendingDelayCount() const {
    size_t n = 0;
    for (auto& q : _impl->queues) n += q.size();
    return n;
}

// Calls within one clock run by due time; the clocks are handled one after another, so there is no
// common order between them.
void FrameLoop::FireDelayed() {
    const uint64_t limit = _impl->delaySeq;  // calls added while firing wait for the next frame
    const double nows[3] = {_clock.time, _clock.unscaledTime, _clock.realtime.load()};
    for (int k = 0; k < 3; ++k) {
        auto& q = _impl->queues[k];
        std::vector<std::shared_ptr<DelayState>> later;
        while (!q.empty() && q.top()->due <= nows[k] + TIME_EPSILON) {
            auto s = q.top();
            q.pop();
            if (s->seq >= limit) {
                // Set aside rather than left on top, where the loop would meet it again and again.
                // It returns to the queue with its old seq and so keeps its place.
                later.push_back(s);
                continue;
            }
            if (s->cancelled) continue;
            s->fired = true;
            // Moved out first, so a call that cancels its own handle does not destroy the function
            // being run.
            auto fn = std::move(s->fn);
            try {
                if (fn) fn();
            } catch (const std::exception& e) {
                Console::Error(std::string("delayed call failed: ") + e.what());
            }
        }
        for (auto& s : later) q.push(s);
    }
}

void FrameLoop::Post(std::function<void()> fn) {
    std::lock_guard lock(_impl->postMutex);
    _impl->posted.push_back(std::move(fn));
}

// ---- routines ----

namespace {
FrameLoop* g_running = nullptr;  // loop resuming routines right now (for awaiters)

// Every kind belongs to just one of the two passes in a frame. NextFrame compares frame numbers,
// so a routine that suspends in frame 10 is not resumed before frame 11. Until runs its predicate
// at each main pass, and an empty one counts as met.
bool WaitOver(const RoutineWait& w, const Clock& c, bool endOfFrame) {
    switch (w.kind) {
        case WaitKind::None: return !endOfFrame;
        case WaitKind::Seconds: return !endOfFrame && c.time + TIME_EPSILON >= w.due;
        case WaitKind::Realtime: return !endOfFrame && c.realtime.load() + TIME_EPSILON >= w.due;
        case WaitKind::NextFrame: return !endOfFrame && c.frameCount > w.frame;
        case WaitKind::EndOfFrame: return endOfFrame;
        case WaitKind::Until: return !endOfFrame && (!w.until || w.until());
    }
    return false;
}
}  // namespace

// Returning the parent's handle resumes it directly, so awaiting a finished child costs no frame.
// With no parent the root is done, and the no-op handle gives control back to ResumeEntry.
std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(std::coroutine_handle<promise_type> h) noexcept {
    auto& p = h.promise();
    if (p.parent) {
        if (p.entry) p.entry->current = p.parent;
        return p.parent;  // the parent continues at once
    }
    if (p.entry) p.entry->finished = true;
    return std::noop_coroutine();
}

// The child starts at once and takes over the parent's entry, which makes it the one whose wait
// record the next pass checks. Deeper children get the same entry in turn.
std::coroutine_handle<> Routine::ChildAwaiter::await_suspend(Handle parent) noexcept {
    auto& cp = child.promise();
    cp.parent = parent;
    cp.entry = parent.promise().entry;
    if (cp.entry) cp.entry->current = child;
    return child;
}

void FrameLoop::SuspendOn(Routine::Handle h, RoutineWait wait) { h.promise().wait = std::move(wait); }

// Awaiters read the clock of the loop that is resuming them, so a routine on a separate loop is
// not timed by the main one.
static FrameLoop& LoopForAwait() { return g_running ? *g_running : FrameLoop::Main(); }

void WaitForSeconds::await_suspend(Routine::Handle h) const {
    auto& loop = LoopForAwait();
    // The due time is fixed at suspension in scaled time, so a later change of timeScale alters
    // how long the wait really lasts.
    loop.SuspendOn(h, RoutineWait{WaitKind::Seconds, loop.clock().time + seconds, 0, {}});
}
void WaitForSecondsRealtime::await_suspend(Routine::Handle h) const {
    auto& loop = LoopForAwait();
    loop.SuspendOn(h, RoutineWait{WaitKind::Realtime, loop.clock().realtime.load() + seconds, 0, {}});
}
void NextFrame::await_suspend(Routine::Handle h) const {
    auto& loop = LoopForAwait();
    loop.SuspendOn(h, RoutineWait{WaitKind::NextFrame, 0, loop.clock().frameCount, {}});
}
void WaitForEndOfFrame::await_suspend(Routine::Handle h) const {
    LoopForAwait().SuspendOn(h, RoutineWait{WaitKind::EndOfFrame, 0, 0, {}});
}
void WaitUntil::await_suspend(Routine::Handle h) const {
    LoopForAwait().SuspendOn(h, RoutineWait{WaitKind::Until, 0, 0, predicate});
}

namespace {
// Resumes one entry; reports an escaped exception and marks a finished routine.
void ResumeEntry(RoutineEntry& e) {
    // Cleared before resuming, because the code that runs next may store a new wait that must not
    // be wiped.
    e.current.promise().wait = RoutineWait{};
    e.current.resume();
    if (e.finished || e.root.done()) {
        e.finished = true;
        if (auto err = e.root.promise().error) {
            try {
                std::rethrow_exception(err);
            } catch (const std::exception& ex) {
                Console::Error(std::string("routine failed: ") + ex.what());
            } catch (...) {
                Console::Error("routine failed");
            }
        }
    }
}
}  // namespace

// Runs the routine at once up to its first suspension, before returning. An invalid routine gives
// an empty handle.
RoutineHandle FrameLoop::StartRoutine(Routine routine, const void* owner) {
    if (!routine.Valid()) return {};
    auto e = std::make_unique<RoutineEntry>();
    e->id = _impl->routineSeq++;
    e->owner = owner;
    e->root = routine.Release();
    e->current = e->root;
    e->root.promise().entry = e.get();
    // The vector may grow while the routine runs and starts others, but the entry itself stays
    // where it is, so this pointer holds.
    RoutineEntry* raw = e.get();
    _impl->routines.push_back(std::move(e));
    // Saved and restored because a routine may start another one, even on a different loop.
    FrameLoop* prev = g_running;
    g_running = this;
    ResumeEntry(*raw);
    g_running = prev;
    RoutineHandle h{raw->id};
    if (raw->finished) {
        raw->root.destroy();
        raw->root = {};
        auto& v = _impl->routines;
        // A routine that ended at once is removed here. If a ResumeRoutines pass is under way, the
        // entry lies beyond the range that pass covers, so its indices do not shift.
        v.erase(std::remove_if(v.begin(), v.end(), [&](auto& x) { return x.get() == raw; }), v.end());
    }
    return h;
}

void FrameLoop::ResumeRoutines(bool endOfFrame) {
    FrameLoop* prev = g_running;
    g_running = this;
    const size_t n = _impl->routines.size();  // routines started now wait for the next pass
    for (size_t i = 0; i < n && i < _impl->routines.size(); ++i) {
        RoutineEntry* e = _impl->routines[i].get();
        if (e->stopped || e->finished) continue;
        if (!WaitOver(e->current.promise().wait, _clock, endOfFrame)) continue;
        ResumeEntry(*e);
    }
    g_running = prev;
    auto& v = _impl->routines;
    // Frames are destroyed only after the loop, so a routine that stops itself is not torn down
    // while it is still executing.
    for (auto& e : v)
        if ((e->stopped || e->finished) && e->root) {
            e->root.destroy();
            e->root = {};
        }
    v.erase(std::remove_if(v.begin(), v.end(), [](auto& x) { return !x->root; }), v.end());
}

// Only marks the entry: it will not be resumed again, but its locals live until the next
// ResumeRoutines pass cleans up.
void FrameLoop::StopRoutine(RoutineHandle handle) {
    for (auto& e : _impl->routines)
        if (e->id == handle.id) e->stopped = true;
}

void FrameLoop::StopRoutinesOf(const void* owner) {
    // Null means no owner; without this check it would stop every routine started without one.
    if (!owner) return;
    for (auto& e : _impl->routines)
        if (e->owner == owner) e->stopped = true;
}

// A handle whose entry has been removed finds nothing and reports false.
bool FrameLoop::IsRunning(RoutineHandle handle) const {
    for (auto& e : _impl->routines)
        if (e->id == handle.id) return !e->stopped && !e->finished;
    return false;
}

size_t FrameLoop::RoutineCount() const {
    size_t n = 0;
    for (auto& e : _impl->routines)
        if (!e->stopped && !e->finished) ++n;
    return n;
}

// ---- hooks ----

uint64_t FrameLoop::AddHook(LoopPhase phase, std::function<void()> fn) {
    uint64_t id = _impl->hookSeq++;
    _impl->hooks.push_back(Hook{id, phase, std::move(fn)});
    return id;
}

void FrameLoop::RemoveHook(uint64_t id) {
    // Emptying the function instead of erasing the hook keeps the indices steady for a RunHooks
    // loop in progress, which erases it afterwards.
    for (auto& h : _impl->hooks)
        if (h.id == id) h.fn = nullptr;
}

// Hooks of a phase run in the order they were added. One added during the run lies beyond n and
// first runs the next time its phase comes up.
void FrameLoop::RunHooks(LoopPhase phase) {
    const size_t n = _impl->hooks.size();
    for (size_t i = 0; i < n && i < _impl->hooks.size(); ++i) {
        if (_impl->hooks[i].phase != phase || !_impl->hooks[i].fn) continue;
        auto fn = _impl->hooks[i].fn;  // copy: the hook may remove itself
        fn();
    }
    auto& v = _impl->hooks;
    v.erase(std::remove_if(v.begin(), v.end(), [](auto& h) { return !h.fn; }), v.end());
}

// ---- Time ----

double Time::time() { return FrameLoop::Main().clock().time; }
// These read the main loop's clock even when called from a routine on another loop.
double Time::unscaledTime() { return FrameLoop::Main().clock().unscaledTime; }
double Time::realtimeSinceStartup() { return FrameLoop::Main().clock().realtime.load(); }
double Time::deltaTime() { return FrameLoop::Main().clock().deltaTime; }
double Time::unscaledDeltaTime() { return FrameLoop::Main().clock().unscaledDeltaTime; }
double Time::fixedDeltaTime() { return FrameLoop::Main().clock().fixedDeltaTime; }
double Time::fixedTime() { return FrameLoop::Main().clock().fixedTime; }
double Time::timeScale() { return FrameLoop::Main().clock().timeScale; }
// The current deltaTime is already worked out, so the new scale takes effect from the next Step.
void Time::SetTimeScale(double scale) { FrameLoop::Main().clock().timeScale = scale; }
int64_t Time::frameCount() { return FrameLoop::Main().clock().frameCount; }

}  // namespace engine
