#pragma once
// BoundedMailbox<T>: hands items from any thread to the frame-loop thread, with a bound.
//
// Post appends an item; at most `capacity` droppable items wait at once: when one more arrives,
// the oldest droppable one is dropped (counted in dropped()). Items posted as not droppable are
// never dropped and do not count. One call posted to the frame loop at a time delivers every
// waiting item, in the order posted, to the handler on the frame-loop thread (at the start of
// the next frame), so a flood costs at most `capacity` items and one posted call.
// A loop reset that throws the posted call away throws the waiting items away with it.
// Destroying the mailbox (frame-loop thread) drops what still waits.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

#include "platform/engine/time/FrameLoop.h"

namespace hostactivity {

template <typename T>
class BoundedMailbox {
public:
    using Handler = std::function<void(T&)>;

    BoundedMailbox(size_t capacity, Handler handler) : _s(std::make_shared<State>()) {
        _s->capacity = capacity > 0 ? capacity : 1;
        _s->handler = std::move(handler);
    }
    ~BoundedMailbox() {
        std::lock_guard lock(_s->mutex);
        _s->handler = nullptr;
        _s->items.clear();
        _s->droppable = 0;
    }
    BoundedMailbox(const BoundedMailbox&) = delete;
    BoundedMailbox& operator=(const BoundedMailbox&) = delete;

    // Any thread. Returns how many waiting items were dropped to make room (0 or 1).
    size_t Post(T item, bool droppable = true) {
        size_t dropped = 0;
        uint64_t generation = 0;
        {
            std::lock_guard lock(_s->mutex);
            if (droppable && _s->droppable >= _s->capacity) {
                for (auto it = _s->items.begin(); it != _s->items.end(); ++it)
                    if (it->droppable) {
                        _s->items.erase(it);
                        --_s->droppable;
                        ++_s->dropped;
                        dropped = 1;
                        break;
                    }
            }
            _s->items.push_back(Entry{std::move(item), droppable});
            if (droppable) ++_s->droppable;
            if (_s->posted) return dropped;
            _s->posted = true;
            generation = ++_s->generation;
        }
        // Given back when the call is run or thrown away unrun.
        auto token = std::shared_ptr<void>(nullptr, [s = _s, generation](void*) {
            std::lock_guard lock(s->mutex);
            if (s->posted && s->generation == generation) {
                s->posted = false;
                s->items.clear();
                s->droppable = 0;
            }
        });
        engine::FrameLoop::Main().Post([s = _s, token] { Drain(s); });
        return dropped;
    }

    size_t size() const {
        std::lock_guard lock(_s->mutex);
        return _s->items.size();
    }
    uint64_t dropped() const {
        std::lock_guard lock(_s->mutex);
        return _s->dropped;
    }

private:
    struct Entry {
        T item;
        bool droppable;
    };
    struct State {
        std::mutex mutex;
        std::deque<Entry> items;
        size_t droppable = 0;
        size_t capacity = 1;
        uint64_t dropped = 0;
        bool posted = false;
        uint64_t generation = 0;
        Handler handler;
    };
    std::shared_ptr<State> _s;

    static void Drain(const std::shared_ptr<State>& s) {
        std::deque<Entry> items;
        Handler handler;
        {
            std::lock_guard lock(s->mutex);
            items.swap(s->items);
            s->droppable = 0;
            s->posted = false;
            handler = s->handler;
        }
        if (!handler) return;
        for (auto& e : items) handler(e.item);
    }
};

}  // namespace hostactivity
