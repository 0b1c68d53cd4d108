#pragma once
// Delegate<R(Args...)>: a callable with an identity, so that callback lists can remove it again.
//
// Equality ("same target object and same function"):
//   - Member(obj, &T::F): equal to any delegate made from the same object and member function;
//   - Free(&F): equal to any delegate of the same free function;
//   - Keyed(target, key, fn): equal when target and key match (the script host makes Lua
//     functions this way, keyed by the function's identity);
//   - a plain lambda: equal only to itself and to its copies.
#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <utility>

namespace engine {

namespace detail {
inline uint64_t NextDelegateId() {
    static std::atomic<uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace detail

template <typename Sig>
class Delegate;

template <typename R, typename... Args>
class Delegate<R(Args...)> {
public:
    enum class Kind : uint8_t { None, Member, Free, Keyed, Lambda };

    Delegate() = default;

    // A plain callable: equal only to itself (and copies).
    template <typename F,
              typename = std::enable_if_t<!std::is_same_v<std::decay_t<F>, Delegate> &&
                                          std::is_invocable_r_v<R, F&, Args...>>>
    Delegate(F&& f)  // NOLINT(google-explicit-constructor): lambdas convert like the engine's delegates
        : _fn(std::forward<F>(f)), _kind(Kind::Lambda), _key0(detail::NextDelegateId()) {}

    template <typename T>
    static Delegate Member(T* obj, R (T::*method)(Args...)) {
        Delegate d;
        d._fn = [obj, method](Args... a) -> R { return (obj->*method)(std::forward<Args>(a)...); };
        d._kind = Kind::Member;
        d._target = obj;
        static_assert(sizeof(method) <= sizeof(d._fnBytes));
        std::memcpy(d._fnBytes, &method, sizeof(method));
        return d;
    }

    template <typename T>
    static Delegate Member(const T* obj, R (T::*method)(Args...) const) {
        Delegate d;
        d._fn = [obj, method](Args... a) -> R { return (obj->*method)(std::forward<Args>(a)...); };
        d._kind = Kind::Member;
        d._target = obj;
        static_assert(sizeof(method) <= sizeof(d._fnBytes));
        std::memcpy(d._fnBytes, &method, sizeof(method));
        d._key0 = 1;  // const and non-const members never compare equal
        return d;
    }

    static Delegate Free(R (*fn)(Args...)) {
        Delegate d;
        d._fn = fn;
        d._kind = Kind::Free;
        d._target = reinterpret_cast<const void*>(fn);
        return d;
    }

    // Identity given by the caller: (target, key) pairs compare equal.
    static Delegate Keyed(const void* target, uint64_t key, std::function<R(Args...)> fn) {
        Delegate d;
        d._fn = std::move(fn);
        d._kind = Kind::Keyed;
        d._target = target;
        d._key0 = key;
        return d;
    }

    R operator()(Args... args) const {
        if (!_fn) throw std::bad_function_call();
        return _fn(std::forward<Args>(args)...);
    }

    explicit operator bool() const { return static_cast<bool>(_fn); }
    Kind kind() const { return _kind; }
    const void* target() const { return _target; }

    friend bool operator==(const Delegate& a, const Delegate& b) {
        if (a._kind != b._kind) return false;
        switch (a._kind) {
            case Kind::None: return true;
            case Kind::Member:
                return a._target == b._target && a._key0 == b._key0 &&
                       std::memcmp(a._fnBytes, b._fnBytes, sizeof(a._fnBytes)) == 0;
            case Kind::Free: return a._target == b._target;
            case Kind::Keyed: return a._target == b._target && a._key0 == b._key0;
            case Kind::Lambda: return a._key0 == b._key0;
        }
        return false;
    }
    friend bool operator!=(const Delegate& a, const Delegate& b) { return !(a == b); }

private:
    std::function<R(Args...)> _fn;
    Kind _kind = Kind::None;
    const void* _target = nullptr;
    uint64_t _key0 = 0;
    unsigned char _fnBytes[2 * sizeof(void*)] = {};
};

}  // namespace engine
