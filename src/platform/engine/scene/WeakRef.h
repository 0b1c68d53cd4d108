#pragma once
// WeakRef<T>: a handle to a scene object or component that reads as none once the target is
// destroyed (at the end of the frame of Destroy) or freed.
#include <memory>

#include "platform/engine/core/Object.h"

namespace engine {

template <typename T>
class WeakRef {
public:
    WeakRef() = default;
    WeakRef(T* target) {  // NOLINT(google-explicit-constructor)
        if (target) _p = std::static_pointer_cast<T>(std::shared_ptr<Object>(target->shared_from_this()));
    }
    WeakRef(const std::shared_ptr<T>& target) : _p(target) {}  // NOLINT(google-explicit-constructor)

    T* get() const {
        auto s = _p.lock();
        if (!s || s->IsDestroyed()) return nullptr;
        return s.get();
    }
    T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    void reset() { _p.reset(); }
    friend bool operator==(const WeakRef& a, const WeakRef& b) { return a.get() == b.get(); }

private:
    std::weak_ptr<T> _p;
};

}  // namespace engine
