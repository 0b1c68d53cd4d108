#pragma once
// Routines: C++20 coroutines run by the frame loop.
//
//   engine::Routine Blink(Light* l) {
//       for (;;) { l->Toggle(); co_await engine::WaitForSeconds(0.5); }
//   }
//   component->StartCoroutine(Blink(light));
//
// A routine runs synchronously up to its first co_await when started. Waits:
//   WaitForSeconds(s)          resumes in the first frame whose scaled time is >= start + s;
//   WaitForSecondsRealtime(s)  the same on real time;
//   NextFrame()                resumes in the next frame;
//   WaitForEndOfFrame()        resumes in the end-of-frame phase of this frame;
//   WaitUntil(pred)            resumes in the first frame in which pred() is true;
//   co_await OtherRoutine()    runs the child to completion, then continues.
// Routines belong to an owner (a component); stopping the owner destroys their frames, so a
// stopped routine never runs again. An exception escaping a routine is logged and ends it.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace engine {

class FrameLoop;

enum class WaitKind : uint8_t { None, Seconds, Realtime, NextFrame, EndOfFrame, Until };

struct RoutineWait {
    WaitKind kind = WaitKind::None;
    double due = 0;       // Seconds, Realtime
    int64_t frame = 0;    // NextFrame: resume at a frame count > this
    std::function<bool()> until;
};

struct RoutineEntry;

class Routine {
public:
    struct promise_type {
        RoutineWait wait;
        RoutineEntry* entry = nullptr;
        std::coroutine_handle<promise_type> parent;
        std::exception_ptr error;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : _h(h) {}
    Routine(Routine&& o) noexcept : _h(std::exchange(o._h, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Reset();
            _h = std::exchange(o._h, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    bool Valid() const { return static_cast<bool>(_h); }
    Handle Release() { return std::exchange(_h, {}); }

    // co_await child: runs the child until it is done.
    struct ChildAwaiter {
        Handle child;
        bool await_ready() const noexcept { return !child || child.done(); }
        std::coroutine_handle<> await_suspend(Handle parent) noexcept;
        void await_resume() const {
            if (child && child.promise().error) std::rethrow_exception(child.promise().error);
        }
    };
    ChildAwaiter operator co_await() & { return ChildAwaiter{_h}; }
    ChildAwaiter operator co_await() && { return ChildAwaiter{_h}; }

private:
    void Reset() {
        if (_h) _h.destroy();
        _h = {};
    }
    Handle _h;
};

namespace detail {
struct WaitAwaiterBase {
    bool await_ready() const noexcept { return false; }
    void await_resume() const noexcept {}
};
}  // namespace detail

struct WaitForSeconds : detail::WaitAwaiterBase {
    explicit WaitForSeconds(double s) : seconds(s) {}
    double seconds;
    void await_suspend(Routine::Handle h) const;
};

struct WaitForSecondsRealtime : detail::WaitAwaiterBase {
    explicit WaitForSecondsRealtime(double s) : seconds(s) {}
    double seconds;
    void await_suspend(Routine::Handle h) const;
};

struct NextFrame : detail::WaitAwaiterBase {
    void await_suspend(Routine::Handle h) const;
};

struct WaitForEndOfFrame : detail::WaitAwaiterBase {
    void await_suspend(Routine::Handle h) const;
};

struct WaitUntil : detail::WaitAwaiterBase {
    explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
    std::function<bool()> predicate;
    bool await_ready() const { return predicate && predicate(); }
    void await_suspend(Routine::Handle h) const;
};

// Identifies a started routine; stays valid (and harmless) after the routine ends.
struct RoutineHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    friend bool operator==(RoutineHandle a, RoutineHandle b) { return a.id == b.id; }
};

}  // namespace engine
