/*
 * Turns C++ functions, members and variables into Invoker objects that read their arguments from
 * the Lua stack, call the target and push the result. The signature templates split a callable's
 * type into result and parameters, Caller converts the arguments, and ResolveSelf finds the object
 * to call on. ClassBuilder creates the invokers at binding time, hands them to the Registry and
 * stores raw pointers to them in the ClassInfo tables. BindClass starts a binding, while
 * PushCallable sets up a class for a callable type the first time such a value is pushed. Failures
 * leave as C++ exceptions.
 */
#pragma once
// ClassBuilder<T>: binds a C++ class's members to Lua (see LuaRegistry.h for how they appear).
//
//   state.Class<Notification>("Notification")
//       .Base<INotification>()                     // members of the base are found through it
//       .Constructor<std::string>()                // Notification("name")
//       .Method("ToString", &Notification::ToString)
//       .Property("Name", &Notification::Name)     // read-only: a getter alone
//       .Property("Body", getter, setter)
//       .Field("data", &FxEventDispatcher::data)   // read-write data member
//       .Event("onClick", &Button::onClick)        // a CallbackList the scripts join and leave
//       .Static("Int2Byte", &ByteUtil::Int2Byte);
//
// Methods and properties take the object first: a member function pointer, or any callable
// whose first parameter is T& or T*. Service(&T::instance) makes the class table call the
// members on the current single instance. Out-parameters are bound through a callable that
// returns a std::tuple: every element becomes one result.
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "platform/engine/core/CallbackList.h"
#include "platform/engine/scene/Component.h"
#include "platform/script/LuaValue.h"

namespace script {

namespace detail {

template <typename R, typename... A>
struct Sig {
    using Ret = R;
    using Args = std::tuple<A...>;
};

// Declared without a definition, so a type that matches none of the specializations fails to
// compile instead of being bound wrongly.
template <typename F, typename = void>
struct Callable;
template <typename R, typename... A>
struct Callable<R (*)(A...)> : Sig<R, A...> {};
template <typename R, typename... A>
struct Callable<R (*)(A...) noexcept> : Sig<R, A...> {};

// const and noexcept are part of a member function's type, so each combination needs its own
// specialization. Ref-qualified and volatile members have none and do not compile.
template <typename M>
struct MemberSig;
template <typename C, typename R, typename... A>
struct MemberSig<R (C::*)(A...)> : Sig<R, A...> { using Class = C; };
template <typename C, typename R, typename... A>
struct MemberSig<R (C::*)(A...) const> : Sig<R, A...> { using Class = C; };
template <typename C, typename R, typename... A>
struct MemberSig<R (C::*)(A...) noexcept> : Sig<R, A...> { using Class = C; };
template <typename C, typename R, typename... A>
struct MemberSig<R (C::*)(A...) const noexcept> : Sig<R, A...> { using Class = C; };

// Takes lambdas and other function objects through their operator(). It must be a single,
// non-template one: with an overloaded operator or a generic lambda its address is ambiguous and
// this specialization drops out.
template <typename F>
struct Callable<F, std::void_t<decltype(&F::operator())>> : MemberSig<decltype(&F::operator())> {};

inline std::runtime_error BadArgument(int n, const std::string& fn, const char* what) {
    return std::runtime_error("bad argument #" + std::to_string(n) + " to '" + fn + "' (" + what + ")");
}

// n is the number shown to the script, counted without the object, while idx is the stack
// position. Only std::invalid_argument is reworded, for example to "bad argument #1 to
// 'Notification.Body' (...)"; other exceptions pass through unchanged.
template <typename D>
D GetArg(lua_State* L, int idx, const std::string& fn, int n) {
    try {
        return LuaValue<D>::Get(L, idx);
    } catch (const std::invalid_argument& e) {
        throw BadArgument(n, fn, e.what());
    }
}

// Reads the arguments A... from `first` on and calls fn(pre..., args...); pushes the result.
template <typename R, typename ArgsTuple>
struct Caller;
template <typename R, typename... A>
struct Caller<R, std::tuple<A...>> {
    template <typename F, typename... Pre>
    static int Call(lua_State* L, int first, const std::string& name, F&& fn, Pre&&... pre) {
        return CallSeq(L, first, name, std::forward<F>(fn), std::index_sequence_for<A...>{}, std::forward<Pre>(pre)...);
    }
    template <typename F, size_t... I, typename... Pre>
    static int CallSeq(lua_State* L, int first, const std::string& name, F&& fn, std::index_sequence<I...>,
                       Pre&&... pre) {
        // The braces make the conversions run from left to right, so the first bad argument is the
        // one reported. With first = 2, parameter 0 is read from index 2 and reported as #1. The
        // tuple holds decayed copies, which keeps reference parameters valid during the call; what
        // the callee writes through a non-const reference stays in the tuple and does not reach
        // the script.
        std::tuple<std::decay_t<A>...> args{GetArg<std::decay_t<A>>(L, first + static_cast<int>(I), name,
                                                                     static_cast<int>(I) + 1)...};
        if constexpr (std::is_void_v<R>) {
            fn(std::forward<Pre>(pre)..., std::get<I>(args)...);
            return 0;
        } else {
            return PushResult(L, fn(std::forward<Pre>(pre)..., std::get<I>(args)...));
        }
    }
};

// Finds the object and sets first to the index of the first real argument. A box at index 1 that
// casts to cls wins, even for a service class. Otherwise the service instance is used, and index 1
// is skipped only if it holds a class table: after T:F(5) the 5 is read from index 2, after T.F(5)
// from index 1.
template <typename T>
T* ResolveSelf(lua_State* L, const ClassInfo* cls, int& first, const std::string& name) {
    if (ObjectBox* box = Registry::ToBox(L, 1)) {
        if (void* p = Registry::Cast(*box, cls)) {
            first = 2;
            return static_cast<T*>(p);
        }
    }
    if (cls->service) {
        first = Registry::ToClassTable(L, 1) ? 2 : 1;
        // The accessor is asked on every call, so a replaced instance is picked up and a missing
        // one becomes an error instead of a null self.
        void* s = cls->service();
        if (!s) throw std::runtime_error(cls->name + " does not exist (called '" + name + "')");
        return static_cast<T*>(s);
    }
    throw std::runtime_error("bad self for '" + name + "' (" + cls->name + " expected, got " + api::TypeName(L, 1) +
                             "; call it with ':')");
}

// Calls either a member function pointer or a callable that takes the object first. Both go
// through ResolveSelf and Caller, so argument numbering and error messages are the same for the
// two forms.
template <typename T, typename F>
class MethodInvoker : public Invoker {
public:
    MethodInvoker(const ClassInfo* cls, F f) : _cls(cls), _f(std::move(f)) {}
    int Call(lua_State* L) override {
        int first = 1;
        T* self = ResolveSelf<T>(L, _cls, first, name);
        if constexpr (std::is_member_function_pointer_v<F>) {
            using S = MemberSig<F>;
            // decltype(auto) keeps a returned reference a reference; plain auto would copy the
            // object before PushResult sees it.
            return Caller<typename S::Ret, typename S::Args>::Call(
                L, first, name, [this, self](auto&&... a) -> decltype(auto) {
                    return (self->*_f)(std::forward<decltype(a)>(a)...);
                });
        } else {
            using S = Callable<F>;
            using Self = std::tuple_element_t<0, typename S::Args>;
            // The null pointer only carries the parameter tuple as a type, so that CallRest can
            // deduce the parameters after the object. It is not dereferenced.
            return CallRest<typename S::Ret, Self>(L, first, self, static_cast<typename S::Args*>(nullptr));
        }
    }

private:
    template <typename R, typename Self, typename First, typename... A>
    int CallRest(lua_State* L, int first, T* self, std::tuple<First, A...>*) {
        if constexpr (std::is_pointer_v<std::decay_t<Self>>)
            return Caller<R, std::tuple<A...>>::Call(L, first, name, _f, self);
        else
            return Caller<R, std::tuple<A...>>::Call(L, first, name, _f, *self);
    }
    const ClassInfo* _cls;
    F _f;
};

// Calls a function that has no object. With firstArg 1 a leading class table or object is skipped,
// so both Class.F(x) and Class:F(x) read x as argument #1. The static property getters pass 3,
// which turns that check off.
template <typename F>
class StaticInvoker : public Invoker {
public:
    StaticInvoker(const ClassInfo* cls, F f, int firstArg = 1) : _cls(cls), _f(std::move(f)), _firstArg(firstArg) {}
    int Call(lua_State* L) override {
        int first = _firstArg;
        if (first == 1 && CalledWithColon(L)) first = 2;
        using S = Callable<F>;
        return Caller<typename S::Ret, typename S::Args>::Call(L, first, name, _f);
    }

private:
    // Class:F(...) or object:F(...): the first argument is the class table or one of its objects.
    bool CalledWithColon(lua_State* L) const {
        if (Registry::ToClassTable(L, 1) == _cls) return true;
        ObjectBox* box = Registry::ToBox(L, 1);
        // Walking up the base chain lets an object of a derived class count as well.
        for (const ClassInfo* c = box ? box->cls : nullptr; c; c = c->base)
            if (c == _cls) return true;
        return false;
    }
    const ClassInfo* _cls;
    F _f;
    int _firstArg;
};

// Setters read the value at index 3 (__newindex gets table/object, key, value).
template <typename T, typename F>
class SetterInvoker : public Invoker {
public:
    SetterInvoker(const ClassInfo* cls, F f) : _cls(cls), _f(std::move(f)) {}
    int Call(lua_State* L) override {
        int first = 1;
        // first is needed only for the call and is then ignored, because the value's index is
        // fixed at 3. In error messages the value is argument #1.
        T* self = ResolveSelf<T>(L, _cls, first, name);
        if constexpr (std::is_member_function_pointer_v<F>) {
            using V = std::decay_t<std::tuple_element_t<0, typename MemberSig<F>::Args>>;
            (self->*_f)(GetArg<V>(L, 3, name, 1));
        } else {
            using V = std::decay_t<std::tuple_element_t<1, typename Callable<F>::Args>>;
            using Self = std::tuple_element_t<0, typename Callable<F>::Args>;
            if constexpr (std::is_pointer_v<std::decay_t<Self>>) _f(self, GetArg<V>(L, 3, name, 1));
            else _f(*self, GetArg<V>(L, 3, name, 1));
        }
        return 0;
    }

private:
    const ClassInfo* _cls;
    F _f;
};

// Needs neither an object nor the ClassInfo: the value at index 3 is converted to the callable's
// first parameter and passed on.
template <typename F>
class StaticSetterInvoker : public Invoker {
public:
    explicit StaticSetterInvoker(F f) : _f(std::move(f)) {}
    int Call(lua_State* L) override {
        using V = std::decay_t<std::tuple_element_t<0, typename Callable<F>::Args>>;
        _f(GetArg<V>(L, 3, name, 1));
        return 0;
    }

private:
    F _f;
};

// Gives the script the owner's own list, by address rather than as a copy, so that callbacks added
// by a script land in the list the C++ side uses.
template <typename T, typename Sig>
class EventInvoker : public Invoker {
public:
    EventInvoker(const ClassInfo* cls, engine::CallbackList<Sig> T::*list) : _cls(cls), _list(list) {}
    int Call(lua_State* L) override {
        int first = 1;
        T* self = ResolveSelf<T>(L, _cls, first, name);
        // The list lives as long as its owner: the owner's box, or a watch on the service.
        const ObjectBox* owner = Registry::ToBox(L, 1);
        // This local must outlive the PushPart call, because owner may point to it. That is why it
        // is declared outside the branch that fills it in.
        ObjectBox watch;
        // Repeats the test of ResolveSelf: if the box at index 1 is absent or does not cast, self
        // came from the service and the box says nothing about its lifetime. The watch then holds
        // a weak reference to the service's owner. If OwnerOf finds none, PushPart gets a null
        // owner.
        if (!owner || !Registry::Cast(*owner, _cls)) {
            owner = nullptr;
            if (auto o = OwnerOf(self)) {
                watch.weak = o;
                watch.watched = true;
                owner = &watch;
            }
        }
        PushPart(L, &(self->*_list), owner);
        return 1;
    }

private:
    const ClassInfo* _cls;
    engine::CallbackList<Sig> T::*_list;
};

}  // namespace detail

// Fills in one ClassInfo through chained calls. It holds only references, and the invokers keep
// the address of the ClassInfo, so both the registry and that entry must stay in place for as long
// as the bindings are used.
template <typename T>
class ClassBuilder {
public:
    ClassBuilder(Registry& reg, ClassInfo& cls) : _reg(reg), _cls(cls) {}

    ClassInfo& info() { return _cls; }

    template <typename B>
    ClassBuilder& Base() {
        static_assert(std::is_base_of_v<B, T>);
        _cls.base = &detail::ClassOf<B>(_reg);
        // The pointer has to become a T* again before the cast to B*: with multiple inheritance
        // the base part may lie at another address, and a void* cannot be adjusted. There is one
        // base slot, so a second Base call replaces the first.
        _cls.toBase = [](void* p) -> void* { return static_cast<B*>(static_cast<T*>(p)); };
        return *this;
    }

    // The stored lambda captures nothing and finds the accessor through a static that exists once
    // per T. Registries in the same process therefore share it, and the latest Service call
    // decides.
    ClassBuilder& Service(T* (*accessor)()) {
        _accessor() = accessor;
        _cls.service = []() -> void* { return _accessor()(); };
        return *this;
    }

    template <typename F>
    ClassBuilder& Method(const std::string& name, F f) {
        _cls.methods[name] = Own<detail::MethodInvoker<T, F>>(name, &_cls, std::move(f));
        _cls.AddMember(name, MemberKind::Method);
        return *this;
    }

    template <typename F>
    ClassBuilder& Static(const std::string& name, F f) {
        auto fn = Decay(std::move(f));
        _cls.statics[name] = Own<detail::StaticInvoker<decltype(fn)>>(name, &_cls, std::move(fn));
        _cls.AddMember(name, MemberKind::Static);
        return *this;
    }

    // Read-only property.
    template <typename G>
    ClassBuilder& Property(const std::string& name, G get) {
        // A null second entry means there is no setter; WriteOnly leaves the first entry null in
        // the same way.
        _cls.props[name] = {Own<detail::MethodInvoker<T, G>>(name, &_cls, std::move(get)), nullptr};
        _cls.AddMember(name, MemberKind::ReadOnly);
        return *this;
    }
    template <typename G, typename S>
    ClassBuilder& Property(const std::string& name, G get, S set) {
        _cls.props[name] = {Own<detail::MethodInvoker<T, G>>(name, &_cls, std::move(get)),
                            Own<detail::SetterInvoker<T, S>>(name, &_cls, std::move(set))};
        _cls.AddMember(name, MemberKind::Property);
        return *this;
    }
    template <typename S>
    ClassBuilder& WriteOnly(const std::string& name, S set) {
        _cls.props[name] = {nullptr, Own<detail::SetterInvoker<T, S>>(name, &_cls, std::move(set))};
        _cls.AddMember(name, MemberKind::WriteOnly);
        return *this;
    }

    // A data member, read-write unless readOnly.
    template <typename M, typename C>
    ClassBuilder& Field(const std::string& name, M C::*field, bool readOnly = false) {
        // The getter returns a reference, so reading does not copy the member on the way to
        // PushResult. The setter takes its value by copy and moves it in. Both lambdas capture the
        // member pointer by value, so they stay valid after Field returns.
        auto get = [field](T& self) -> const M& { return self.*field; };
        if (readOnly) return Property(name, get);
        auto set = [field](T& self, M v) { self.*field = std::move(v); };
        return Property(name, get, set);
    }

    template <typename Sig, typename C>
    ClassBuilder& Event(const std::string& name, engine::CallbackList<Sig> C::*list) {
        // The list type must be known to the registry before a script can read the property,
        // because its Add and Remove are bound there.
        EnsureCallbackListClass<Sig>(_reg);
        // A member pointer of a base class converts implicitly to one of T, so a list inherited
        // from C can be bound on T. There is no setter, so a script can change the list but not
        // replace it.
        engine::CallbackList<Sig> T::*l = list;
        _cls.props[name] = {Own<detail::EventInvoker<T, Sig>>(name, &_cls, l), nullptr};
        _cls.AddMember(name, MemberKind::CallbackList);
        return *this;
    }

    template <typename G>
    ClassBuilder& StaticProperty(const std::string& name, G get) {
        auto g = Decay(std::move(get));
        // The 3 makes StaticInvoker leave index 1 alone instead of testing it for a colon call.
        _cls.staticProps[name] = {Own<detail::StaticInvoker<decltype(g)>>(name, &_cls, std::move(g), 3), nullptr};
        _cls.AddMember(name, MemberKind::StaticReadOnly);
        return *this;
    }
    template <typename G, typename S>
    ClassBuilder& StaticProperty(const std::string& name, G get, S set) {
        auto g = Decay(std::move(get));
        auto s = Decay(std::move(set));
        _cls.staticProps[name] = {Own<detail::StaticInvoker<decltype(g)>>(name, &_cls, std::move(g), 3),
                                  Own<detail::StaticSetterInvoker<decltype(s)>>(name, std::move(s))};
        _cls.AddMember(name, MemberKind::StaticProperty);
        return *this;
    }
    // A static variable, read-write unless readOnly.
    template <typename V>
    ClassBuilder& StaticField(const std::string& name, V* var, bool readOnly = false) {
        // Reads through the pointer on every access, so later changes on the C++ side are seen.
        // The variable must outlive the binding. Value, in contrast, captures a copy that stays
        // fixed.
        auto get = [var]() -> V { return *var; };
        if (readOnly) return StaticProperty(name, get);
        return StaticProperty(name, get, [var](V v) { *var = std::move(v); });
    }
    // A named constant (enum values).
    template <typename V>
    ClassBuilder& Value(const std::string& name, V v) {
        auto get = [v]() -> V { return v; };
        _cls.staticProps[name] = {Own<detail::StaticInvoker<decltype(get)>>(name, &_cls, get, 3), nullptr};
        _cls.AddMember(name, MemberKind::Value);
        return *this;
    }

    // T(args...) from the class table: `MBinaryWriter()`.
    template <typename... A>
    ClassBuilder& Constructor() {
        // The parameter types are given explicitly, as there is nothing to deduce them from. The
        // object is created in a shared_ptr, which is what gets pushed. For Notification("name"),
        // a class table at index 1 is skipped and the string is argument #1. A second Constructor
        // call replaces the first, so there are no overloads.
        auto make = [](A... a) { return std::make_shared<T>(std::move(a)...); };
        _cls.constructor = Own<detail::StaticInvoker<decltype(make)>>("new", &_cls, make);
        return *this;
    }

    template <typename Sig>
    static void EnsureCallbackListClass(Registry& reg) {
        using List = engine::CallbackList<Sig>;
        // Events with the same signature share one class, so it is set up just once per registry.
        // The classes for different signatures have the same name and are told apart by typeid.
        if (reg.Find(typeid(List))) return;
        ClassInfo& c = reg.Declare(typeid(List), "CallbackList", false);
        ClassBuilder<List> b(reg, c);
        b.Method("Add", [](List& l, typename List::DelegateType d) {
            // An empty delegate is ignored rather than stored in the list.
            if (d) l.Add(std::move(d));
        });
        b.Method("Remove", [](List& l, const typename List::DelegateType& d) { return l.Remove(d); });
    }

private:
    Registry& _reg;
    ClassInfo& _cls;

    // Returns a reference to the static pointer, so Service can assign through it. It is null
    // until then, but the lambda that calls it is installed only after the assignment.
    static T* (*&_accessor())() {
        static T* (*a)() = nullptr;
        return a;
    }

    // Plain function pointers stay; captureless lambdas too.
    template <typename F>
    static auto Decay(F f) {
        // f was passed by value, so a function name has already become a pointer here. The branch
        // must be constexpr because unary plus does not compile for a lambda with captures.
        if constexpr (std::is_function_v<std::remove_pointer_t<F>>) return +f;
        else return f;
    }

    // Sets the name before the registry takes ownership, since the invoker uses it in error
    // messages: "Notification" and "ToString" give "Notification.ToString". The returned raw
    // pointer does not own the invoker.
    template <typename I, typename... A>
    Invoker* Own(const std::string& member, A&&... a) {
        auto inv = std::make_unique<I>(std::forward<A>(a)...);
        inv->name = _cls.name + "." + member;
        return _reg.Own(std::move(inv));
    }
};

// Declares T (a global class table named `name`); derived classes of engine::Object get Object
// as their base until Base<B>() says otherwise.
template <typename T>
ClassBuilder<T> BindClass(Registry& reg, const std::string& name) {
    ClassInfo& c = reg.Declare(typeid(T), name, true);
    if constexpr (std::is_base_of_v<engine::Object, T>) {
        // An existing base is kept, so binding T again does not undo an earlier Base<B>().
        if (!c.base) {
            c.base = &reg.ObjectClass();
            c.toBase = [](void* p) -> void* { return static_cast<engine::Object*>(static_cast<T*>(p)); };
        }
        c.toObject = [](void* p) { return static_cast<engine::Object*>(static_cast<T*>(p)); };
        // dynamic_cast gives null when the object is not a T, so the result tells whether the
        // object can be used as one. For a type that is not polymorphic, fromObject is left as it
        // was.
        if constexpr (std::is_polymorphic_v<T>)
            c.fromObject = [](engine::Object* o) -> void* { return dynamic_cast<T*>(o); };
    }
    // Only components have IsDestroyed to ask; for other classes the hook is left unset here.
    if constexpr (std::is_base_of_v<engine::Component, T>)
        c.isDestroyed = [](void* p) { return static_cast<T*>(p)->IsDestroyed(); };
    return ClassBuilder<T>(reg, c);
}

// Callables pushed to Lua -----------------------------------------------------------------

template <typename Fn, typename R, typename... A>
void PushCallable(lua_State* L, const Fn& f) {
    // An empty callable becomes nil, so a script can test for it instead of failing when it calls
    // it.
    if (!f) {
        api::PushNil(L);
        return;
    }
    Registry& reg = Registry::Of(L);
    ClassInfo& c = detail::ClassOf<Fn>(reg);
    // call doubles as the sign that the class is ready, so only the first push of a given Fn type
    // builds the invoker.
    if (!c.call) {
        c.name = "function";
        ClassBuilder<Fn> b(reg, c);
        auto call = [](Fn& fn, A... a) -> R { return fn(std::move(a)...); };
        auto inv = std::make_unique<detail::MethodInvoker<Fn, decltype(call)>>(&c, call);
        inv->name = "function";
        c.call = reg.Own(std::move(inv));
    }
    // Each push copies f into a new shared_ptr, so the caller's f may go away while the script
    // still holds its copy.
    LuaValue<std::shared_ptr<Fn>>::Push(L, std::make_shared<Fn>(f));
}

// Takes the signature apart into R and A..., which PushCallable cannot deduce from the delegate
// type alone. The std::function version below does the same.
template <typename R, typename... A>
void LuaValue<engine::Delegate<R(A...)>>::Push(lua_State* L, const D& d) {
    PushCallable<D, R, A...>(L, d);
}

template <typename R, typename... A>
void LuaValue<std::function<R(A...)>>::Push(lua_State* L, const F& f) {
    PushCallable<F, R, A...>(L, f);
}

}  // namespace script
