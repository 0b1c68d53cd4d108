/*
 * Drains a per-thread queue of steps in the outermost call, so steps that start further steps add
 * no stack depth.
 */
#include "program/HandOver.h"

#include <deque>
#include <exception>
#include <string>

#include "shell/DebugUtil.h"

namespace program {

namespace {
struct HandOverQueue {
    std::deque<std::function<void()>> pending;
    bool running = false;
};
thread_local HandOverQueue t_queue;
}  // namespace

void HandOver::Run(std::function<void()> fn) {
    auto& q = t_queue;
    if (q.running) {
        q.pending.push_back(std::move(fn));
        return;
    }
    q.running = true;
    q.pending.push_back(std::move(fn));
    // Emptiness is tested afresh each round because a running step may queue more: if A queues B
    // and C, they run after A returns, B first.
    while (!q.pending.empty()) {
        auto step = std::move(q.pending.front());
        q.pending.pop_front();
        try {
            // Calling an empty std::function would throw, so it is skipped.
            if (step) step();
        } catch (const std::exception& e) {
            // One failing handler must not strand the steps queued behind it.
            shell::DebugUtil::MyLogError("[HandOver] {0}", std::string(e.what()));
        } catch (...) {
            shell::DebugUtil::MyLogError("[HandOver] unknown exception");
        }
    }
    q.running = false;
}

bool HandOver::IsRunning() { return t_queue.running; }

}  // namespace program
