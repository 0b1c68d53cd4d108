#pragma once
// CallbackList<Sig>: a multicast list of delegates.
// Add appends; Remove takes out the last occurrence of an equal delegate; Invoke calls every
// delegate of a snapshot taken when it starts, so handlers may add and remove during a call.
// Add and Remove replace the list as a whole under a lock, so any thread may use them.
// Empty lists share one snapshot.
#include <memory>
#include <mutex>
#include <vector>

#include "platform/engine/core/Delegate.h"

namespace engine {

template <typename Sig>
class CallbackList;

template <typename R, typename... Args>
class CallbackList<R(Args...)> {
public:
    using DelegateType = Delegate<R(Args...)>;
    using Snapshot = std::shared_ptr<const std::vector<DelegateType>>;

    CallbackList() : _list(EmptyList()) {}
    CallbackList(const CallbackList&) = delete;
    CallbackList& operator=(const CallbackList&) = delete;

    void Add(DelegateType d) {
        std::lock_guard lock(_mutex);
        auto next = std::make_shared<std::vector<DelegateType>>(*_list);
        next->push_back(std::move(d));
        _list = std::move(next);
    }

    // Removes the last occurrence; returns whether one was found.
    bool Remove(const DelegateType& d) {
        std::lock_guard lock(_mutex);
        for (size_t i = _list->size(); i-- > 0;) {
            if ((*_list)[i] == d) {
                if (_list->size() == 1) {
                    _list = EmptyList();
                    return true;
                }
                auto next = std::make_shared<std::vector<DelegateType>>(*_list);
                next->erase(next->begin() + static_cast<std::ptrdiff_t>(i));
                _list = std::move(next);
                return true;
            }
        }
        return false;
    }

    bool Contains(const DelegateType& d) const {
        auto snap = GetSnapshot();
        for (const auto& x : *snap)
            if (x == d) return true;
        return false;
    }

    void Clear() {
        std::lock_guard lock(_mutex);
        _list = EmptyList();
    }

    bool Empty() const { return GetSnapshot()->empty(); }
    size_t Count() const { return GetSnapshot()->size(); }

    Snapshot GetSnapshot() const {
        std::lock_guard lock(_mutex);
        return _list;
    }

    // Calls each delegate of the current snapshot in order.
    void Invoke(Args... args) const {
        auto snap = GetSnapshot();
        for (const auto& d : *snap) d(args...);
    }

    CallbackList& operator+=(DelegateType d) { Add(std::move(d)); return *this; }
    CallbackList& operator-=(const DelegateType& d) { Remove(d); return *this; }

private:
    // Every empty list shares one snapshot: most lists (a widget's, a block's) hold one delegate
    // or none, and each empty list of its own was an allocation.
    static const Snapshot& EmptyList() {
        static const Snapshot empty = std::make_shared<const std::vector<DelegateType>>();
        return empty;
    }
    mutable std::mutex _mutex;
    Snapshot _list;
};

}  // namespace engine
