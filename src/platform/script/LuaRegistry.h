#pragma once
// The per-engine registry of bound C++ classes.
//
// A bound object reaches Lua as a full userdata holding an ObjectBox: the object's class, a
// pointer typed as that class, and either an owning shared pointer or a watching weak pointer
// (scene objects and services are watched: a script that keeps one after it was destroyed gets a
// Lua error, not a dangling pointer). Every class has two tables in Lua:
//   - the metatable of its userdata: __index finds methods (as functions), properties (through
//     their getter) and callback lists, walking the base classes; __newindex calls setters;
//   - the class table, a global of the class's name: static functions and properties, enum
//     values, a constructor through __call, and, for single-instance services, the instance's
//     members (called on the current instance: `MessageController.Send(m)`).
// The metatable field "__members" of a class table is a function that lists the class's own
// members in the order they were bound (the binding checks compare it with what is offered).
//
// Invokers are the bound C++ callables; Lua reaches them through C closures whose first upvalue
// is the invoker. Each call runs under a guard that turns any C++ exception into a Lua error with
// the exception's text, so no exception crosses the Lua C frames.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/script/LuaApi.h"

namespace engine {
class Object;
}

namespace script {

struct ClassInfo;

// Engine liveness, shared with every reference into it: L is null once the engine is closed.
struct StateToken {
    lua_State* L = nullptr;
};

struct ObjectBox {
    const ClassInfo* cls = nullptr;
    void* ptr = nullptr;            // the object, typed as cls
    std::shared_ptr<void> strong;   // owner, when the box keeps the object alive
    std::weak_ptr<void> weak;       // watched owner, when it does not
    bool watched = false;
};

class Invoker {
public:
    virtual ~Invoker() = default;
    // Reads its arguments from the stack and pushes its results; returns their number.
    virtual int Call(lua_State* L) = 0;
    std::string name;  // "Class.Member", for error messages
};

enum class MemberKind { Method, Property, ReadOnly, WriteOnly, CallbackList, Static, StaticProperty,
                        StaticReadOnly, Value, Constructor };

struct Property {
    Invoker* get = nullptr;  // self at 1; pushes one value
    Invoker* set = nullptr;  // self at 1, value at 3
};

struct ClassInfo {
    std::string name;
    std::type_index type = typeid(void);
    const ClassInfo* base = nullptr;
    void* (*toBase)(void*) = nullptr;
    engine::Object* (*toObject)(void*) = nullptr;        // classes derived from engine::Object
    void* (*fromObject)(engine::Object*) = nullptr;      // dynamic_cast to this class
    bool (*isDestroyed)(void*) = nullptr;                // scene components
    void* (*service)() = nullptr;                        // the single instance, or null

    std::map<std::string, Invoker*, std::less<>> methods;
    std::map<std::string, Property, std::less<>> props;
    std::map<std::string, Invoker*, std::less<>> statics;
    std::map<std::string, Property, std::less<>> staticProps;
    Invoker* constructor = nullptr;
    Invoker* call = nullptr;  // __call on instances
    std::vector<std::pair<std::string, MemberKind>> members;

    int metatableRef = api::NO_REF;
    int classTableRef = api::NO_REF;

    void AddMember(const std::string& n, MemberKind k) { members.emplace_back(n, k); }
};

class Registry {
public:
    explicit Registry(lua_State* L);
    ~Registry();
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    static Registry& Of(lua_State* L);

    lua_State* L() const { return _token->L; }
    const std::shared_ptr<StateToken>& token() const { return _token; }

    ClassInfo* Find(std::type_index t) const;
    ClassInfo* FindByName(std::string_view name) const;
    // Creates the class and its tables. `global` puts the class table in the global table.
    ClassInfo& Declare(std::type_index t, const std::string& name, bool global);
    Invoker* Own(std::unique_ptr<Invoker> inv);

    // The class of engine::Object, for objects of classes that were never bound.
    ClassInfo& ObjectClass() { return *_objectClass; }

    void PushBox(lua_State* L, ObjectBox box);
    // The box at idx, or null when the value is not a bound object.
    static ObjectBox* ToBox(lua_State* L, int idx);
    // The class whose class table is at idx, or null.
    static const ClassInfo* ToClassTable(lua_State* L, int idx);
    // The box's object as `want`, or null when it is not one. Throws when the object is gone.
    static void* Cast(const ObjectBox& box, const ClassInfo* want);
    static void PushInvoker(lua_State* L, Invoker* inv);
    static void PushClassTable(lua_State* L, const ClassInfo& cls);

    // Runs fn under the exception guard; returns its result, or -1 with the error message
    // pushed. Callers raise the error after every C++ object of theirs is gone.
    static int Guard(lua_State* L, const std::function<int()>& fn);

    // Where a failed script callback is reported (a message with its traceback); the console
    // when none is set.
    std::function<void(const std::string& message)> errorReporter;
    // Reports through the reporter of L's engine (the console when L is null or has none).
    static void ReportError(lua_State* L, const std::string& message);

private:
    std::shared_ptr<StateToken> _token;
    std::vector<std::unique_ptr<ClassInfo>> _classes;
    std::map<std::type_index, ClassInfo*> _byType;
    std::vector<std::unique_ptr<Invoker>> _invokers;
    ClassInfo* _objectClass = nullptr;
};

}  // namespace script
