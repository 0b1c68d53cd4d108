/*
 * Moves values between C++ and the Lua stack through one template specialised per type;
 * containers, pairs and optionals convert their elements through the same template. Classes
 * without a conversion of their own, and pointers to classes, cross as an ObjectBox: the registry
 * supplies the class, and the box's strong or weak pointer decides whether Lua owns or watches the
 * object. Lua functions turn into callables that go through LuaRef::Call, which pushes the
 * arguments and reads the result with these same converters. Table readers pop what they pushed
 * before an exception leaves them, so a failed conversion does not shift the caller's stack.
 */
#pragma once
// LuaValue<T>: how a C++ value crosses into Lua (Push) and back (Get).
//
//   bool, integers, floats, enums      booleans and numbers (enums as their integer value;
//                                      a float passed for an integer is truncated)
//   std::string, string_view, char*    strings
//   std::vector<uint8_t>               a byte table keyed 1..n (element i at key i + 1); a Lua
//                                      string is accepted as bytes too
//   std::vector<T>, std::map<K, V>     tables; std::optional<T>: nil for none
//   std::tuple<...> (results only)     several results: how out-parameters come back
//   T*, std::shared_ptr<T>             bound objects (nil for null): a shared pointer owns, a
//                                      pointer to an engine::Object watches; pushed as the most
//                                      derived bound class of the object
//   engine::Delegate<R(A...)>,         a Lua function becomes a delegate keyed by the function's
//   std::function<R(A...)>             identity, so removing it with the same function finds it;
//                                      a failing call is reported, not thrown (MakeLuaCallable)
//   LuaRef                             any value
// Get throws std::invalid_argument ("number expected, got string"); the binding adds the argument
// position and the function's name.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/engine/core/Delegate.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/core/TypeName.h"
#include "platform/script/LuaApi.h"
#include "platform/script/LuaError.h"
#include "platform/script/LuaRef.h"
#include "platform/script/LuaRegistry.h"

namespace engine {
class Component;
}

namespace script {

// Enable exists so that a specialisation can select a family of types with enable_if. The primary
// template has no body, so a type without a conversion fails to compile.
template <typename T, typename Enable = void>
struct LuaValue;

// Class types with a conversion of their own; other copyable classes travel as boxed copies.
template <typename T>
struct HasOwnConversion : std::false_type {};
template <>
struct HasOwnConversion<std::string> : std::true_type {};
template <>
struct HasOwnConversion<std::string_view> : std::true_type {};
// A partial specialisation for a class type needs its entry in this list; otherwise the type would
// also match the boxed-copy conversion further down.
template <typename T, typename A>
struct HasOwnConversion<std::vector<T, A>> : std::true_type {};
template <typename K, typename V, typename C, typename A>
struct HasOwnConversion<std::map<K, V, C, A>> : std::true_type {};
template <typename T>
struct HasOwnConversion<std::optional<T>> : std::true_type {};
template <typename T>
struct HasOwnConversion<std::shared_ptr<T>> : std::true_type {};
template <typename S>
struct HasOwnConversion<engine::Delegate<S>> : std::true_type {};
template <typename S>
struct HasOwnConversion<std::function<S>> : std::true_type {};
template <>
struct HasOwnConversion<LuaRef> : std::true_type {};
// Tuples have no LuaValue of their own: PushResult takes them apart. The entry keeps them from
// being boxed as a single object.
template <typename... T>
struct HasOwnConversion<std::tuple<T...>> : std::true_type {};
template <typename A, typename B>
struct HasOwnConversion<std::pair<A, B>> : std::true_type {};
struct LuaAny;
struct LuaRest;
template <>
struct HasOwnConversion<LuaAny> : std::true_type {};
template <>
struct HasOwnConversion<LuaRest> : std::true_type {};

// Must stay noreturn: Get methods call it as their last statement with no return value after it.
[[noreturn]] inline void Expected(lua_State* L, int idx, const char* what) {
    throw std::invalid_argument(std::string(what) + " expected, got " + api::TypeName(L, idx));
}

// Pushes a result: nothing for void-like, every element of a tuple, else one value.
template <typename T>
int PushResult(lua_State* L, T&& v);

template <>
struct LuaValue<bool> {
    static void Push(lua_State* L, bool v) { api::PushBool(L, v); }
    // There is no type check here: ToBool decides for whatever value stands at idx.
    static bool Get(lua_State* L, int idx) { return api::ToBool(L, idx); }
};

// The type traits count bool as integral, so it is excluded and left to the conversion above.
template <typename T>
struct LuaValue<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    // The cast keeps all 64 bits: a uint64_t with its top bit set is pushed as a negative number,
    // and the cast in Get turns it back.
    static void Push(lua_State* L, T v) { api::PushInteger(L, static_cast<int64_t>(v)); }
    static T Get(lua_State* L, int idx) {
        int64_t i = 0;
        // Integers are tried first because a double represents them exactly only up to 2^53.
        if (api::ToInteger(L, idx, i)) return static_cast<T>(i);
        double d = 0;
        // Going through int64_t gives negative numbers a defined result for unsigned types: -1.0
        // becomes -1 and then 4294967295 as uint32_t. A direct cast from double would be
        // undefined.
        if (api::ToNumber(L, idx, d)) return static_cast<T>(static_cast<int64_t>(d));
        Expected(L, idx, "number");
    }
};

template <typename T>
struct LuaValue<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static void Push(lua_State* L, T v) { api::PushNumber(L, static_cast<double>(v)); }
    static T Get(lua_State* L, int idx) {
        double d = 0;
        if (api::ToNumber(L, idx, d)) return static_cast<T>(d);
        Expected(L, idx, "number");
    }
};

template <typename T>
struct LuaValue<T, std::enable_if_t<std::is_enum_v<T>>> {
    using U = std::underlying_type_t<T>;
    static void Push(lua_State* L, T v) { api::PushInteger(L, static_cast<int64_t>(static_cast<U>(v))); }
    // Reuses the integer rules, so 2.7 gives the enumerator with value 2. The number is not
    // compared with the declared enumerators.
    static T Get(lua_State* L, int idx) { return static_cast<T>(LuaValue<int64_t>::Get(L, idx)); }
};

template <>
struct LuaValue<std::string> {
    static void Push(lua_State* L, const std::string& v) { api::PushString(L, v); }
    static std::string Get(lua_State* L, int idx) {
        std::string_view s;
        // The view points into memory that Lua manages, so the text is copied before the value can
        // leave the stack.
        if (api::ToString(L, idx, s)) return std::string(s);
        Expected(L, idx, "string");
    }
};

// Push only: text read from Lua goes through the std::string conversion, which owns its copy.
template <>
struct LuaValue<std::string_view> {
    static void Push(lua_State* L, std::string_view v) { api::PushString(L, v); }
};

template <>
struct LuaValue<const char*> {
    static void Push(lua_State* L, const char* v) {
        // A null pointer has no text to measure, so it is tested before any string is built from
        // it.
        if (v) api::PushString(L, v);
        else api::PushNil(L);
    }
};

template <>
struct LuaValue<std::vector<uint8_t>> {
    static void Push(lua_State* L, const std::vector<uint8_t>& v) {
        api::NewTable(L, static_cast<int>(v.size()), 0);
        for (size_t i = 0; i < v.size(); ++i) {
            api::PushInteger(L, v[i]);
            api::RawSetI(L, -2, static_cast<int64_t>(i + 1));
        }
    }
    static std::vector<uint8_t> Get(lua_State* L, int idx) {
        std::string_view s;
        // A string is taken whole, one element per byte, and the table path below is skipped.
        if (api::ToString(L, idx, s)) return std::vector<uint8_t>(s.begin(), s.end());
        if (api::Type(L, idx) != LuaType::Table) Expected(L, idx, "byte table");
        // Each element is pushed on top of the stack, which would make a relative index such as -1
        // point at the element instead of the table.
        idx = api::AbsIndex(L, idx);
        size_t n = api::RawLen(L, idx);
        std::vector<uint8_t> out(n);
        for (size_t k = 1; k <= n; ++k) {
            api::RawGetI(L, idx, static_cast<int64_t>(k));
            int64_t v = 0;
            bool ok = api::ToInteger(L, -1, v);
            // A value that does not read as an integer gets a second chance as a float, cut
            // towards zero: 7.9 is stored as 7.
            if (!ok) {
                double d = 0;
                ok = api::ToNumber(L, -1, d);
                v = static_cast<int64_t>(d);
            }
            // Popped before the check, so the stack is level again when the exception is thrown.
            api::Pop(L, 1);
            if (!ok) throw std::invalid_argument("byte table expected, key " + std::to_string(k) + " is no number");
            // For example -1 is stored as 255 and 300 as 44.
            out[k - 1] = static_cast<uint8_t>(v);  // the low 8 bits, so signed bytes fit too
        }
        return out;
    }
};

// uint8_t is left to the byte conversion above, which also accepts strings.
template <typename T>
struct LuaValue<std::vector<T>, std::enable_if_t<!std::is_same_v<T, uint8_t>>> {
    static void Push(lua_State* L, const std::vector<T>& v) {
        api::NewTable(L, static_cast<int>(v.size()), 0);
        for (size_t i = 0; i < v.size(); ++i) {
            LuaValue<T>::Push(L, v[i]);
            // RawSetI takes the value off the top, so the table is back at -1 for the next
            // element.
            api::RawSetI(L, -2, static_cast<int64_t>(i + 1));
        }
    }
    static std::vector<T> Get(lua_State* L, int idx) {
        if (api::Type(L, idx) != LuaType::Table) Expected(L, idx, "table");
        idx = api::AbsIndex(L, idx);
        // Only keys 1 to the raw length are read; other keys of the table are ignored.
        size_t n = api::RawLen(L, idx);
        std::vector<T> out;
        out.reserve(n);
        for (size_t k = 1; k <= n; ++k) {
            api::RawGetI(L, idx, static_cast<int64_t>(k));
            // One bad element fails the whole vector. It has to be popped first, or every failed
            // conversion would leave a value behind on the stack.
            try {
                out.push_back(LuaValue<T>::Get(L, -1));
            } catch (...) {
                api::Pop(L, 1);
                throw;
            }
            api::Pop(L, 1);
        }
        return out;
    }
};

template <typename K, typename V, typename C, typename A>
struct LuaValue<std::map<K, V, C, A>> {
    using Map = std::map<K, V, C, A>;
    static void Push(lua_State* L, const Map& m) {
        api::NewTable(L, 0, static_cast<int>(m.size()));
        for (const auto& [k, v] : m) {
            LuaValue<K>::Push(L, k);
            LuaValue<V>::Push(L, v);
            // Table, key and value stand at -3, -2 and -1. A value pushed as nil, such as an empty
            // optional or a null pointer, leaves its key out, since Lua tables store no nil.
            api::RawSet(L, -3);
        }
    }
    static Map Get(lua_State* L, int idx) {
        if (api::Type(L, idx) != LuaType::Table) Expected(L, idx, "table");
        idx = api::AbsIndex(L, idx);
        Map out;
        // A nil key starts the traversal. Next then replaces the key on top with the following key
        // and its value, and pushes nothing at the end.
        api::PushNil(L);
        while (api::Next(L, idx)) {
            try {
                K k = LuaValue<K>::Get(L, -2);
                V v = LuaValue<V>::Get(L, -1);
                // emplace keeps the first entry when two Lua keys convert to the same K: 1.25 and
                // 1.5 both become 1 for an int key. Lua's traversal order is unspecified, so which
                // one wins is too.
                out.emplace(std::move(k), std::move(v));
            } catch (...) {
                // The traversal is abandoned here, so the key goes along with the value.
                api::Pop(L, 2);
                throw;
            }
            // Only the value is dropped; Next needs the key to find its successor.
            api::Pop(L, 1);
        }
        return out;
    }
};

template <typename T>
struct LuaValue<std::optional<T>> {
    static void Push(lua_State* L, const std::optional<T>& v) {
        if (v) LuaValue<T>::Push(L, *v);
        else api::PushNil(L);
    }
    static std::optional<T> Get(lua_State* L, int idx) {
        LuaType t = api::Type(L, idx);
        // None is an argument position past the top of the stack, so a trailing argument the
        // script left out counts the same as an explicit nil.
        if (t == LuaType::None || t == LuaType::Nil) return std::nullopt;
        return LuaValue<T>::Get(L, idx);
    }
};

template <typename A, typename B>
struct LuaValue<std::pair<A, B>> {
    // A pair is the table {first, second}.
    static void Push(lua_State* L, const std::pair<A, B>& p) {
        api::NewTable(L, 2, 0);
        LuaValue<A>::Push(L, p.first);
        api::RawSetI(L, -2, 1);
        LuaValue<B>::Push(L, p.second);
        api::RawSetI(L, -2, 2);
    }
    static std::pair<A, B> Get(lua_State* L, int idx) {
        if (api::Type(L, idx) != LuaType::Table) Expected(L, idx, "table {first, second}");
        idx = api::AbsIndex(L, idx);
        // Both elements are pushed before either is converted, which puts first at -2 and second
        // at -1. A missing element arrives as nil, and its own conversion decides whether that is
        // acceptable.
        api::RawGetI(L, idx, 1);
        api::RawGetI(L, idx, 2);
        try {
            std::pair<A, B> p{LuaValue<A>::Get(L, -2), LuaValue<B>::Get(L, -1)};
            api::Pop(L, 2);
            return p;
        } catch (...) {
            // Whichever element failed, both are still on the stack.
            api::Pop(L, 2);
            throw;
        }
    }
};

// One plain Lua value as C++ sees it (for functions that take any number of any values).
struct LuaAny {
    // Tells which of the fields below carry the value; the others keep their defaults.
    LuaType type = LuaType::Nil;
    bool boolean = false;
    bool isInteger = false;
    // Set only when isInteger is true, while number is filled for every Lua number.
    int64_t integer = 0;
    double number = 0;
    std::string text;  // strings; the type name for tables, functions and objects
};

// Every argument from its position to the last (a binding's final parameter).
struct LuaRest {
    std::vector<LuaAny> values;
};

template <>
struct LuaValue<LuaAny> {
    static void Push(lua_State* L, const LuaAny& v) {
        switch (v.type) {
            case LuaType::Boolean: api::PushBool(L, v.boolean); break;
            case LuaType::Number:
                if (v.isInteger) api::PushInteger(L, v.integer);
                else api::PushNumber(L, v.number);
                break;
            case LuaType::String: api::PushString(L, v.text); break;
            // Only the type name of a table, function or object was kept by Get, so there is no
            // value to give back and nil is pushed.
            default: api::PushNil(L); break;
        }
    }
    static LuaAny Get(lua_State* L, int idx) {
        LuaAny a;
        a.type = api::Type(L, idx);
        std::string_view s;
        switch (a.type) {
            // Callers thus see a single kind of absence, Nil.
            case LuaType::None: a.type = LuaType::Nil; break;
            case LuaType::Nil: break;
            case LuaType::Boolean: a.boolean = api::ToBool(L, idx); break;
            case LuaType::Number:
                // Both forms are read: integer keeps the exact value, number serves callers that
                // do not care about the difference.
                a.isInteger = api::IsInteger(L, idx) && api::ToInteger(L, idx, a.integer);
                api::ToNumber(L, idx, a.number);
                break;
            case LuaType::String:
                api::ToString(L, idx, s);
                a.text = std::string(s);
                break;
            default: a.text = api::TypeName(L, idx); break;
        }
        return a;
    }
};

template <>
struct LuaValue<LuaRest> {
    static LuaRest Get(lua_State* L, int idx) {
        LuaRest r;
        // idx must be a positive position, since it is counted up to the top. With idx 3 and five
        // arguments, values 3, 4 and 5 are read; an idx past the top gives an empty list.
        for (int i = idx, top = api::GetTop(L); i <= top; ++i) r.values.push_back(LuaValue<LuaAny>::Get(L, i));
        return r;
    }
};

template <>
struct LuaValue<LuaRef> {
    static void Push(lua_State* L, const LuaRef& r) { r.Push(L); }
    static LuaRef Get(lua_State* L, int idx) { return LuaRef(L, idx); }
};

// Bound objects ---------------------------------------------------------------------------

namespace detail {

// Finds the class record for T or declares it on first use, so a type that was never bound
// explicitly can still be boxed. Classes derived from engine::Object also get their base and the
// casts to and from Object.
template <typename T>
ClassInfo& ClassOf(Registry& reg) {
    if (ClassInfo* c = reg.Find(typeid(T))) return *c;
    if constexpr (std::is_base_of_v<engine::Object, T>) {
        ClassInfo& c = reg.Declare(typeid(T), engine::ClassNameOf<T>(), false);
        c.base = &reg.ObjectClass();
        // The void pointer must first become the T* it was made from; only then can the compiler
        // adjust it to the Object part, which may lie at another address.
        c.toBase = [](void* p) -> void* { return static_cast<engine::Object*>(static_cast<T*>(p)); };
        c.toObject = [](void* p) { return static_cast<engine::Object*>(static_cast<T*>(p)); };
        // dynamic_cast gives null when the object is not a T, and Resolve depends on that answer.
        c.fromObject = [](engine::Object* o) -> void* { return dynamic_cast<T*>(o); };
        return c;
    } else {
        return reg.Declare(typeid(T), engine::ClassNameOf<T>(), false);
    }
}

// The most derived bound class of an object, and the object's pointer as that class.
template <typename T>
std::pair<const ClassInfo*, void*> Resolve(Registry& reg, T* p) {
    if constexpr (std::is_base_of_v<engine::Object, T> && std::is_polymorphic_v<T>) {
        auto* o = static_cast<engine::Object*>(p);
        // typeid on the dereferenced object gives its run-time type. Without a record for that
        // type, or without a fromObject cast, the static type T is used below.
        if (ClassInfo* c = reg.Find(typeid(*o)); c && c->fromObject) {
            // Class and pointer have to travel together: q is the address as seen by c, which can
            // differ from p.
            if (void* q = c->fromObject(o)) return {c, q};
        }
    }
    return {&ClassOf<T>(reg), p};
}

// Returns the shared owner of an engine::Object, or an empty pointer for other types.
// shared_from_this throws bad_weak_ptr when no shared_ptr owns the object, and that case also ends
// as empty.
template <typename T>
std::shared_ptr<void> OwnerOf(T* p) {
    if constexpr (std::is_base_of_v<engine::Object, T>) {
        try {
            return static_cast<engine::Object*>(p)->shared_from_this();
        } catch (const std::bad_weak_ptr&) {
            return {};
        }
    } else {
        (void)p;
        return {};
    }
}

// Null means either that the value is no box or that its class does not cast to T; callers turn
// both into an Expected error.
template <typename T>
T* FromBox(lua_State* L, int idx) {
    ObjectBox* box = Registry::ToBox(L, idx);
    if (!box) return nullptr;
    return static_cast<T*>(Registry::Cast(*box, &ClassOf<T>(Registry::Of(L))));
}

}  // namespace detail

// Pushes p watched (not owned): for scene objects and services. Null pushes nil.
template <typename T>
void PushWatched(lua_State* L, T* p) {
    if (!p) {
        api::PushNil(L);
        return;
    }
    Registry& reg = Registry::Of(L);
    auto [cls, q] = detail::Resolve(reg, p);
    ObjectBox box;
    box.cls = cls;
    box.ptr = q;
    // The owner is stored weakly, so the box does not prolong the object's life. With no owner to
    // watch, the box holds a bare pointer and p must outlive its use in Lua.
    if (auto owner = detail::OwnerOf(p)) {
        box.weak = owner;
        box.watched = true;
    }
    reg.PushBox(L, std::move(box));
}

// Pushes a part of an object (a callback list, a member) kept alive or watched like `owner`.
template <typename T>
void PushPart(lua_State* L, T* part, const ObjectBox* owner) {
    Registry& reg = Registry::Of(L);
    ObjectBox box;
    // The part is boxed as its static type T; no more derived class is looked up.
    box.cls = &detail::ClassOf<T>(reg);
    box.ptr = part;
    // Copying the owner's pointers ties the part to the whole object: a strong owner stays alive
    // as long as the part is held. With a null owner the caller must keep the part alive.
    if (owner) {
        box.strong = owner->strong;
        box.weak = owner->weak;
        box.watched = owner->watched;
    }
    reg.PushBox(L, std::move(box));
}

template <typename T>
struct LuaValue<std::shared_ptr<T>> {
    static void Push(lua_State* L, const std::shared_ptr<T>& p) {
        if (!p) {
            api::PushNil(L);
            return;
        }
        Registry& reg = Registry::Of(L);
        auto [cls, q] = detail::Resolve(reg, p.get());
        ObjectBox box;
        box.cls = cls;
        box.ptr = q;
        // The box shares p's reference count. const is removed because the box stores a pointer to
        // void, not to const void.
        box.strong = std::const_pointer_cast<std::remove_const_t<T>>(p);
        reg.PushBox(L, std::move(box));
    }
    static std::shared_ptr<T> Get(lua_State* L, int idx) {
        LuaType t = api::Type(L, idx);
        if (t == LuaType::None || t == LuaType::Nil) return nullptr;
        ObjectBox* box = Registry::ToBox(L, idx);
        if (!box) Expected(L, idx, engine::ClassNameOf<std::remove_const_t<T>>().c_str());
        auto* p = static_cast<T*>(Registry::Cast(*box, &detail::ClassOf<std::remove_const_t<T>>(Registry::Of(L))));
        if (!p) Expected(L, idx, engine::ClassNameOf<std::remove_const_t<T>>().c_str());
        // An owning box supplies its strong pointer; a watching box has to lock its weak one,
        // which gives empty once the object is gone.
        std::shared_ptr<void> owner = box->strong ? box->strong : box->weak.lock();
        if (!owner) {
            // Covers an Object boxed without an owner that a shared_ptr does hold.
            if constexpr (std::is_base_of_v<engine::Object, T>) owner = detail::OwnerOf(p);
        }
        if (!owner) throw std::invalid_argument(engine::ClassNameOf<std::remove_const_t<T>>() + " is not shared");
        // The aliasing constructor points at p but counts references on owner, so a shared pointer
        // to a part keeps the whole object alive.
        return std::shared_ptr<T>(owner, p);
    }
};

template <typename T>
struct LuaValue<T*, std::enable_if_t<std::is_class_v<T>>> {
    using U = std::remove_const_t<T>;
    // const is dropped on the way in, so T and const T share one bound class.
    static void Push(lua_State* L, T* p) { PushWatched(L, const_cast<U*>(p)); }
    // The result is borrowed: unlike the shared_ptr conversion, it does not extend the object's
    // life, so it must not be kept longer than the object.
    static T* Get(lua_State* L, int idx) {
        LuaType t = api::Type(L, idx);
        if (t == LuaType::None || t == LuaType::Nil) return nullptr;
        U* p = detail::FromBox<U>(L, idx);
        if (!p) Expected(L, idx, engine::ClassNameOf<U>().c_str());
        return p;
    }
};

// Plain class values travel as owned copies.
template <typename T>
struct LuaValue<T, std::enable_if_t<std::is_class_v<T> && std::is_copy_constructible_v<T> &&
                                    !HasOwnConversion<T>::value>> {
    // The script gets its own copy; changes it makes there do not reach v.
    static void Push(lua_State* L, const T& v) { LuaValue<std::shared_ptr<T>>::Push(L, std::make_shared<T>(v)); }
    static T Get(lua_State* L, int idx) {
        T* p = detail::FromBox<T>(L, idx);
        // nil is refused here, because a plain value has no null form to stand for it.
        if (!p) Expected(L, idx, engine::ClassNameOf<T>().c_str());
        return *p;
    }
};

// Callables -------------------------------------------------------------------------------

// A script function as a C++ callable. A failure inside it is reported (the engine's error
// reporter) and that call abandoned with a default result: one failing script callback neither
// breaks its C++ caller nor keeps the rest of a callback list, a timer list or the bus from running.
template <typename R, typename... A>
std::function<R(A...)> MakeLuaCallable(const LuaRef& fn) {
    // The closure holds its own LuaRef, so it does not depend on the caller's fn after this
    // returns.
    return [fn](A... args) -> R {
        try {
            return fn.template Call<R>(args...);
        } catch (const std::exception& e) {
            Registry::ReportError(fn.state(), e.what());
        }
        // Reached only after a reported failure, since a successful call has already returned. A
        // non-void R must therefore be default constructible.
        if constexpr (!std::is_void_v<R>) return R{};
    };
}

template <typename R, typename... A>
struct LuaValue<engine::Delegate<R(A...)>> {
    using D = engine::Delegate<R(A...)>;
    static void Push(lua_State* L, const D& d);
    static D Get(lua_State* L, int idx) {
        LuaType t = api::Type(L, idx);
        if (t == LuaType::None || t == LuaType::Nil) return D();
        // Only real functions pass; a table made callable by a metatable is refused.
        if (t != LuaType::Function) Expected(L, idx, "function");
        LuaRef fn(L, idx);
        return D::Keyed(fn.Engine(), fn.Identity(), MakeLuaCallable<R, A...>(fn));
    }
};

template <typename R, typename... A>
struct LuaValue<std::function<R(A...)>> {
    using F = std::function<R(A...)>;
    static void Push(lua_State* L, const F& f);
    static F Get(lua_State* L, int idx) {
        LuaType t = api::Type(L, idx);
        if (t == LuaType::None || t == LuaType::Nil) return F();
        if (t != LuaType::Function) Expected(L, idx, "function");
        // A std::function carries no key, so unlike the delegate above it cannot later be matched
        // with the same Lua function.
        return MakeLuaCallable<R, A...>(LuaRef(L, idx));
    }
};

// Results ---------------------------------------------------------------------------------

template <typename T>
struct IsTuple : std::false_type {};
template <typename... T>
struct IsTuple<std::tuple<T...>> : std::true_type {};

template <typename T>
int PushResult(lua_State* L, T&& v) {
    using D = std::decay_t<T>;
    if constexpr (IsTuple<D>::value) {
        // The comma fold pushes from left to right, so the tuple's order is the order of the
        // results: (true, 7) pushes true, then 7, and returns 2.
        std::apply([L](auto&&... e) { (LuaValue<std::decay_t<decltype(e)>>::Push(L, e), ...); }, v);
        return static_cast<int>(std::tuple_size_v<D>);
    } else if constexpr (std::is_pointer_v<D> && std::is_same_v<std::remove_cv_t<std::remove_pointer_t<D>>, char>) {
        // Routes char* and decayed char arrays to the const char* conversion, as char* has none of
        // its own.
        LuaValue<const char*>::Push(L, v);
        return 1;
    } else {
        LuaValue<D>::Push(L, v);
        return 1;
    }
}

// Drops the count that PushResult returns. LuaRef::Call reckons with one stack slot per argument,
// so a tuple, which takes a slot per element, is not a valid argument.
template <typename T>
void PushValue(lua_State* L, const T& v) {
    PushResult(L, v);
}

// LuaRef::Call ----------------------------------------------------------------------------

template <typename R, typename... A>
R LuaRef::Call(const A&... args) const {
    lua_State* L = state();
    // A reference without a Lua state calls nothing and yields a default result instead of an
    // error.
    if (!L) {
        if constexpr (std::is_void_v<R>) return;
        else return R{};
    }
    // Every exit below returns to this height, whatever the call left on the stack.
    int top = api::GetTop(L);
    // The protected call expects the function below its arguments, so it is pushed first.
    Push(L);
    (PushValue(L, args), ...);
    std::string err;
    // Lua fits the results to the count asked for: extra ones are dropped, and a function that
    // returns nothing gives nil for a non-void R.
    if (!api::PCall(L, static_cast<int>(sizeof...(A)), std::is_void_v<R> ? 0 : 1, err)) {
        api::SetTop(L, top);
        throw LuaError(err);
    }
    if constexpr (std::is_void_v<R>) {
        api::SetTop(L, top);
    } else {
        try {
            // Converted before SetTop, because the result lives on the stack until then.
            R r = LuaValue<std::decay_t<R>>::Get(L, -1);
            api::SetTop(L, top);
            return r;
        } catch (const std::invalid_argument& e) {
            // Rethrown as LuaError, so a wrong result type reaches callers like any other script
            // failure: "bad result of a script function (number expected, got string)".
            api::SetTop(L, top);
            throw LuaError(std::string("bad result of a script function (") + e.what() + ")");
        }
    }
}

}  // namespace script
