/*
 * Backs bound classes with Lua tables and resolves what scripts do with objects and class tables.
 * A metamethod recovers the ClassInfo from the box or class table, looks the key up along the base
 * chain, then calls an Invoker or pushes it as a closure. Invokers run under Guard, which leaves
 * an error message on the stack for Guarded to raise. Closures and tables hold raw pointers to
 * invokers and classes, so the Registry owning both has to outlive the Lua state.
 */
#include "platform/script/LuaRegistry.h"

#include <lua.hpp>

#include <cstdio>

#include "platform/engine/core/Console.h"
#include "platform/engine/core/Object.h"
#include "platform/script/LuaError.h"

namespace script {

namespace {

constexpr const char* CLASS_KEY = "__bbclass";
constexpr const char* CLASS_TABLE_KEY = "__bbclasstable";

// Runs fn under the guard and raises its error afterwards; the lambda holds no C++ objects
// of its own once the guard returns.
template <typename F>
int Guarded(lua_State* L, F&& fn) {
    int n = Registry::Guard(L, std::forward<F>(fn));
    if (n < 0) lua_error(L);
    return n;
}

// The class nearest to the object wins, and within one class a method hides a property of the same
// name. Exactly one of the two outputs is set on success; on a miss both keep the caller's null.
const ClassInfo* FindMethodClass(const ClassInfo* c, std::string_view key, Invoker** method, const Property** prop) {
    for (; c; c = c->base) {
        if (auto it = c->methods.find(key); it != c->methods.end()) {
            *method = it->second;
            return c;
        }
        if (auto it = c->props.find(key); it != c->props.end()) {
            *prop = &it->second;
            return c;
        }
    }
    return nullptr;
}

std::string KeyText(lua_State* L, int idx) {
    size_t len = 0;
    // The type is tested first because lua_tolstring turns a number into a string in place. Other
    // keys become text such as "(number)", for use in messages.
    if (lua_type(L, idx) == LUA_TSTRING) {
        const char* s = lua_tolstring(L, idx, &len);
        return std::string(s, len);
    }
    return std::string("(") + luaL_typename(L, idx) + ")";
}

int CallGetter(lua_State* L, Invoker* get, const std::string& cls, const std::string& key) {
    if (!get) throw std::runtime_error("'" + key + "' of " + cls + " is write-only");
    // Cuts the stack to self and key, so that the getter finds self at 1 whatever was pushed
    // before.
    lua_settop(L, 2);
    return get->Call(L);
}

// Userdata metamethods --------------------------------------------------------------------

int ObjIndex(lua_State* L) {
    return Guarded(L, [L]() -> int {
        ObjectBox* box = Registry::ToBox(L, 1);
        // Keys that are not strings read as nil instead of raising, as a missing key does in a
        // plain table.
        if (!box || lua_type(L, 2) != LUA_TSTRING) {
            lua_pushnil(L);
            return 1;
        }
        std::string key = KeyText(L, 2);
        Invoker* method = nullptr;
        const Property* prop = nullptr;
        if (!FindMethodClass(box->cls, key, &method, &prop)) {
            // Static functions are reachable through objects too (obj:Static(...) skips obj).
            for (const ClassInfo* c = box->cls; c; c = c->base) {
                if (auto it = c->statics.find(key); it != c->statics.end()) {
                    Registry::PushInvoker(L, it->second);
                    return 1;
                }
            }
            lua_pushnil(L);
            return 1;
        }
        if (method) {
            Registry::PushInvoker(L, method);
            return 1;
        }
        return CallGetter(L, prop->get, box->cls->name, key);
    });
}

int ObjNewIndex(lua_State* L) {
    return Guarded(L, [L]() -> int {
        ObjectBox* box = Registry::ToBox(L, 1);
        std::string key = KeyText(L, 2);
        Invoker* method = nullptr;
        const Property* prop = nullptr;
        const std::string cls = box ? box->cls->name : "object";
        // A method name counts as no property, so a script cannot overwrite a bound method on an
        // object.
        if (!box || !FindMethodClass(box->cls, key, &method, &prop) || method)
            throw std::runtime_error(cls + " has no property '" + key + "'");
        if (!prop->set) throw std::runtime_error("'" + key + "' of " + cls + " is read-only");
        // Fixes the layout that setters expect: self at 1, key at 2, value at 3.
        lua_settop(L, 3);
        prop->set->Call(L);
        return 0;
    });
}

int ObjGc(lua_State* L) {
    // Lua frees the userdata memory itself, so only the destructor runs here; it drops the strong
    // or weak pointer.
    if (ObjectBox* box = Registry::ToBox(L, 1)) box->~ObjectBox();
    return 0;
}

// One object can sit in boxes typed as different classes, and those pointers may differ in
// address. Converting to engine::Object, or else to the topmost bound base, gives one address that
// ObjEq can compare.
void* RootPointer(const ObjectBox& b) {
    if (b.cls->toObject) return b.cls->toObject(b.ptr);
    void* p = b.ptr;
    // The walk stops at the class without a base: for C over B over A it converts twice, C to B
    // and B to A.
    for (const ClassInfo* c = b.cls; c->base; c = c->base) p = c->toBase(p);
    return p;
}

int ObjEq(lua_State* L) {
    ObjectBox* a = Registry::ToBox(L, 1);
    ObjectBox* b = Registry::ToBox(L, 2);
    lua_pushboolean(L, a && b && RootPointer(*a) == RootPointer(*b));
    return 1;
}

int ObjToString(lua_State* L) {
    ObjectBox* box = Registry::ToBox(L, 1);
    char buf[64];
    std::snprintf(buf, sizeof buf, ": %p", box ? box->ptr : nullptr);
    std::string s = (box ? box->cls->name : std::string("object")) + buf;
    lua_pushlstring(L, s.data(), s.size());
    return 1;
}

int ObjCall(lua_State* L) {
    return Guarded(L, [L]() -> int {
        ObjectBox* box = Registry::ToBox(L, 1);
        if (!box || !box->cls->call) throw std::runtime_error(std::string("attempt to call a ") + luaL_typename(L, 1) + " value");
        return box->cls->call->Call(L);
    });
}

// Class table metamethods -----------------------------------------------------------------

int ClassIndex(lua_State* L) {
    // Lookup order is static functions and static properties over the whole base chain, then
    // methods and instance properties. A static of a base therefore hides a method of the same
    // name in the derived class.
    return Guarded(L, [L]() -> int {
        const ClassInfo* cls = Registry::ToClassTable(L, 1);
        if (!cls || lua_type(L, 2) != LUA_TSTRING) {
            lua_pushnil(L);
            return 1;
        }
        std::string key = KeyText(L, 2);
        for (const ClassInfo* c = cls; c; c = c->base) {
            if (auto it = c->statics.find(key); it != c->statics.end()) {
                Registry::PushInvoker(L, it->second);
                return 1;
            }
            if (auto it = c->staticProps.find(key); it != c->staticProps.end())
                return CallGetter(L, it->second.get, cls->name, key);
        }
        Invoker* method = nullptr;
        const Property* prop = nullptr;
        if (FindMethodClass(cls, key, &method, &prop)) {
            if (method) {
                Registry::PushInvoker(L, method);
                return 1;
            }
            // Instance properties read through the class table only for services.
            if (cls->service) return CallGetter(L, prop->get, cls->name, key);
        }
        lua_pushnil(L);
        return 1;
    });
}

int ClassNewIndex(lua_State* L) {
    return Guarded(L, [L]() -> int {
        const ClassInfo* cls = Registry::ToClassTable(L, 1);
        std::string key = KeyText(L, 2);
        const std::string name = cls ? cls->name : "class";
        // With no class the loop is skipped and control falls to the throw at the end, which then
        // says "class".
        for (const ClassInfo* c = cls; c; c = c->base) {
            if (auto it = c->staticProps.find(key); it != c->staticProps.end()) {
                if (!it->second.set) throw std::runtime_error("'" + key + "' of " + name + " is read-only");
                lua_settop(L, 3);
                it->second.set->Call(L);
                return 0;
            }
        }
        Invoker* method = nullptr;
        const Property* prop = nullptr;
        // Only services accept writes to instance properties through the class table; for other
        // classes these names are reported as missing.
        if (cls && cls->service && FindMethodClass(cls, key, &method, &prop) && prop) {
            if (!prop->set) throw std::runtime_error("'" + key + "' of " + name + " is read-only");
            lua_settop(L, 3);
            prop->set->Call(L);
            return 0;
        }
        throw std::runtime_error(name + " has no static property '" + key + "'");
    });
}

int ClassCall(lua_State* L) {
    return Guarded(L, [L]() -> int {
        const ClassInfo* cls = Registry::ToClassTable(L, 1);
        if (!cls || !cls->constructor) throw std::runtime_error((cls ? cls->name : std::string("class")) + " has no constructor");
        // Drops the class table that __call passes first: C(5, 6) arrives as table, 5, 6, and the
        // constructor sees 5 at index 1.
        lua_remove(L, 1);
        return cls->constructor->Call(L);
    });
}

int ClassMembers(lua_State* L) {
    const ClassInfo* cls = Registry::ToClassTable(L, 1);
    lua_newtable(L);
    if (!cls) return 1;
    // Lua sequences start at 1. The names keep their binding order, and members of base classes
    // are not included.
    lua_Integer i = 1;
    for (const auto& m : cls->members) {
        lua_pushlstring(L, m.first.data(), m.first.size());
        lua_rawseti(L, -2, i++);
    }
    return 1;
}

int InvokerTrampoline(lua_State* L) {
    // PushInvoker stored this pointer as the first upvalue; it is not owned here and stays valid
    // as long as the registry does.
    auto* inv = static_cast<Invoker*>(lua_touserdata(L, lua_upvalueindex(1)));
    return Guarded(L, [L, inv]() -> int { return inv->Call(L); });
}

}  // namespace

Registry::Registry(lua_State* L) : _token(std::make_shared<StateToken>()) {
    // The token needs its engine before Declare runs, because Declare takes the lua_State from it.
    _token->L = L;
    api::SetExtra(L, this);
    ClassInfo& obj = Declare(typeid(engine::Object), "Object", false);
    obj.toObject = [](void* p) { return static_cast<engine::Object*>(p); };
    obj.fromObject = [](engine::Object* o) -> void* { return o; };
    _objectClass = &obj;
}

Registry::~Registry() { _token->L = nullptr; }

// Needs an engine whose extra slot was filled by the constructor; there is no null check, so
// ReportError tests the slot before calling this.
Registry& Registry::Of(lua_State* L) { return *static_cast<Registry*>(api::GetExtra(L)); }

ClassInfo* Registry::Find(std::type_index t) const {
    auto it = _byType.find(t);
    return it == _byType.end() ? nullptr : it->second;
}

ClassInfo* Registry::FindByName(std::string_view name) const {
    // Names are not forced to be unique: among classes sharing a name, the one declared first is
    // returned.
    for (const auto& c : _classes)
        if (c->name == name) return c.get();
    return nullptr;
}

ClassInfo& Registry::Declare(std::type_index t, const std::string& name, bool global) {
    // Declaring a type again returns the existing class; the new name and the global flag are then
    // ignored.
    if (ClassInfo* c = Find(t)) return *c;
    lua_State* L = _token->L;
    auto info = std::make_unique<ClassInfo>();
    info->name = name;
    info->type = t;
    ClassInfo* c = info.get();
    // The vector holds pointers, so c keeps its address when the vector grows. The Lua tables
    // below and _byType rely on that.
    _classes.push_back(std::move(info));
    _byType[t] = c;

    lua_createtable(L, 0, 9);
    lua_pushcfunction(L, ObjIndex);
    lua_setfield(L, -2, "__index");
    lua_pushcfunction(L, ObjNewIndex);
    lua_setfield(L, -2, "__newindex");
    // Has to be in the metatable before PushBox attaches it: Lua marks an object for finalization
    // only if __gc exists at that moment.
    lua_pushcfunction(L, ObjGc);
    lua_setfield(L, -2, "__gc");
    lua_pushcfunction(L, ObjEq);
    lua_setfield(L, -2, "__eq");
    lua_pushcfunction(L, ObjToString);
    lua_setfield(L, -2, "__tostring");
    lua_pushcfunction(L, ObjCall);
    lua_setfield(L, -2, "__call");
    lua_pushlstring(L, name.data(), name.size());
    lua_setfield(L, -2, "__name");
    // This key marks userdata as ours; ToBox accepts a value only when it finds a light userdata
    // here.
    lua_pushlightuserdata(L, c);
    lua_setfield(L, -2, CLASS_KEY);
    lua_pushboolean(L, 0);
    lua_setfield(L, -2, "__metatable");  // scripts cannot replace the metatable
    c->metatableRef = luaL_ref(L, LUA_REGISTRYINDEX);

    // The table itself starts empty. Lua consults __index and __newindex only for absent keys, so
    // accesses reach ClassIndex and ClassNewIndex.
    lua_newtable(L);  // the class table
    lua_createtable(L, 0, 7);
    lua_pushcfunction(L, ClassIndex);
    lua_setfield(L, -2, "__index");
    lua_pushcfunction(L, ClassNewIndex);
    lua_setfield(L, -2, "__newindex");
    lua_pushcfunction(L, ClassCall);
    lua_setfield(L, -2, "__call");
    lua_pushcfunction(L, ClassMembers);
    lua_setfield(L, -2, "__members");
    lua_pushlstring(L, name.data(), name.size());
    lua_setfield(L, -2, "__name");
    lua_pushlightuserdata(L, c);
    lua_setfield(L, -2, CLASS_TABLE_KEY);
    lua_setmetatable(L, -2);
    if (global) {
        // lua_setglobal pops its value, so a copy is pushed and the original is left for luaL_ref.
        lua_pushvalue(L, -1);
        lua_setglobal(L, name.c_str());
    }
    c->classTableRef = luaL_ref(L, LUA_REGISTRYINDEX);
    return *c;
}

Invoker* Registry::Own(std::unique_ptr<Invoker> inv) {
    _invokers.push_back(std::move(inv));
    return _invokers.back().get();
}

void Registry::PushBox(lua_State* L, ObjectBox box) {
    void* mem = lua_newuserdatauv(L, sizeof(ObjectBox), 0);
    const ClassInfo* cls = box.cls;
    new (mem) ObjectBox(std::move(box));
    // The metatable goes on after the box is constructed, so that __gc can never run on raw
    // memory.
    lua_rawgeti(L, LUA_REGISTRYINDEX, cls->metatableRef);
    lua_setmetatable(L, -2);
}

ObjectBox* Registry::ToBox(lua_State* L, int idx) {
    // lua_getmetatable pushes nothing when there is no metatable, so this early return leaves the
    // stack balanced.
    if (lua_type(L, idx) != LUA_TUSERDATA || !lua_getmetatable(L, idx)) return nullptr;
    lua_pushstring(L, CLASS_KEY);
    lua_rawget(L, -2);
    bool ours = lua_type(L, -1) == LUA_TLIGHTUSERDATA;
    lua_pop(L, 2);
    // The pops restored the old height, so a negative idx again means the same value.
    return ours ? static_cast<ObjectBox*>(lua_touserdata(L, idx)) : nullptr;
}

const ClassInfo* Registry::ToClassTable(lua_State* L, int idx) {
    if (lua_type(L, idx) != LUA_TTABLE || !lua_getmetatable(L, idx)) return nullptr;
    lua_pushstring(L, CLASS_TABLE_KEY);
    lua_rawget(L, -2);
    // A table with another metatable gives nil here, which lua_touserdata turns into null.
    auto* c = static_cast<const ClassInfo*>(lua_touserdata(L, -1));
    lua_pop(L, 2);
    return c;
}

void* Registry::Cast(const ObjectBox& box, const ClassInfo* want) {
    if (box.watched) {
        // Tested before isDestroyed, which is handed the raw pointer and must not get one whose
        // owner is gone.
        if (box.weak.expired()) throw std::runtime_error("the " + box.cls->name + " was destroyed");
    }
    if (box.cls->isDestroyed && box.cls->isDestroyed(box.ptr))
        throw std::runtime_error("the " + box.cls->name + " was destroyed");
    void* p = box.ptr;
    for (const ClassInfo* c = box.cls; c; c = c->base) {
        if (c == want) return p;
        if (!c->base) break;
        // Each step may shift the address, so p is always typed as the class the loop is at.
        // Reinterpreting box.ptr as a base would break when the two differ.
        p = c->toBase(p);
    }
    // Reached when want is not among the bases, for example an object boxed as "Object" while a
    // derived class is wanted. The pointer goes up to engine::Object and fromObject decides
    // whether it fits.
    if (box.cls->toObject && want->fromObject) return want->fromObject(box.cls->toObject(box.ptr));
    return nullptr;
}

void Registry::PushInvoker(lua_State* L, Invoker* inv) {
    // Every push makes a new closure, so two reads of the same method give functions that do not
    // compare equal in Lua.
    lua_pushlightuserdata(L, inv);
    lua_pushcclosure(L, InvokerTrampoline, 1);
}

void Registry::PushClassTable(lua_State* L, const ClassInfo& cls) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, cls.classTableRef);
}

void Registry::ReportError(lua_State* L, const std::string& message) {
    try {
        if (L && api::GetExtra(L)) {
            // An unset reporter falls through to the console line below.
            if (auto& report = Of(L).errorReporter) {
                report(message);
                return;
            }
        }
        engine::Console::Error("LuaException callback: " + message);
    } catch (...) {  // reporting never throws into the caller of the callback
    }
}

// The result is a count of pushed values, so -1 cannot be mistaken for success. On failure the
// message is on top of the stack, possibly above values fn had already pushed.
int Registry::Guard(lua_State* L, const std::function<int()>& fn) {
    try {
        return fn();
    } catch (const LuaError& e) {
        lua_pushstring(L, e.what());
    } catch (const std::exception& e) {
        // Level 1 is the caller of the running C function, so the text gains the script's chunk
        // name and line where Lua knows them.
        luaL_where(L, 1);
        lua_pushstring(L, e.what());
        lua_concat(L, 2);
    } catch (...) {
        luaL_where(L, 1);
        lua_pushstring(L, "unknown C++ exception");
        lua_concat(L, 2);
    }
    return -1;
}

}  // namespace script
