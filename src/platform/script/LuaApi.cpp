/*
 * Forwards each wrapper to the Lua C API and converts between Lua's types and the C++ ones. Most
 * are plain calls; the rest keep the stack balanced, turn relative indices into absolute ones
 * before pushing, and refuse Lua's silent conversions between strings and numbers. Script text
 * goes through Load, which leaves a function on the stack, then optionally SetEnv, then PCall,
 * which runs it and turns a Lua error into a C++ string.
 */
#include "platform/script/LuaApi.h"

#include <lua.hpp>

namespace script::api {

int GetTop(lua_State* L) { return lua_gettop(L); }
void SetTop(lua_State* L, int idx) { lua_settop(L, idx); }
void Pop(lua_State* L, int n) { lua_pop(L, n); }
int AbsIndex(lua_State* L, int idx) { return lua_absindex(L, idx); }
LuaType Type(lua_State* L, int idx) { return static_cast<LuaType>(lua_type(L, idx)); }

std::string TypeName(lua_State* L, int idx) {
    // lua_getmetatable pushes nothing when there is no metatable, so the two pops belong inside
    // this branch. The name is copied first, since a popped string may be collected. A missing,
    // empty or non-string __name falls back to Lua's own type name.
    if (lua_getmetatable(L, idx)) {
        lua_pushstring(L, "__name");
        lua_rawget(L, -2);
        std::string name;
        if (lua_type(L, -1) == LUA_TSTRING) name = lua_tostring(L, -1);
        lua_pop(L, 2);
        if (!name.empty()) return name;
    }
    return lua_typename(L, lua_type(L, idx));
}

void PushValue(lua_State* L, int idx) { lua_pushvalue(L, idx); }
void Remove(lua_State* L, int idx) { lua_remove(L, idx); }
void Insert(lua_State* L, int idx) { lua_insert(L, idx); }

void PushNil(lua_State* L) { lua_pushnil(L); }
void PushBool(lua_State* L, bool v) { lua_pushboolean(L, v ? 1 : 0); }
void PushInteger(lua_State* L, int64_t v) { lua_pushinteger(L, static_cast<lua_Integer>(v)); }
void PushNumber(lua_State* L, double v) { lua_pushnumber(L, v); }
void PushString(lua_State* L, std::string_view s) { lua_pushlstring(L, s.data(), s.size()); }
void PushLightUserdata(lua_State* L, void* p) { lua_pushlightuserdata(L, p); }
void PushClosure(lua_State* L, CFunction fn, int upvalues) { lua_pushcclosure(L, fn, upvalues); }
void PushGlobalTable(lua_State* L) { lua_pushglobaltable(L); }

bool ToBool(lua_State* L, int idx) { return lua_toboolean(L, idx) != 0; }
bool IsInteger(lua_State* L, int idx) { return lua_isinteger(L, idx) != 0; }

bool ToInteger(lua_State* L, int idx, int64_t& out) {
    // The type check comes first because lua_tointegerx would also accept the string "10". Of the
    // numbers, 3.0 gives 3, while 3.5 returns false and leaves out unchanged.
    if (lua_type(L, idx) != LUA_TNUMBER) return false;
    int isnum = 0;
    lua_Integer v = lua_tointegerx(L, idx, &isnum);
    if (!isnum) return false;
    out = v;
    return true;
}

bool ToNumber(lua_State* L, int idx, double& out) {
    if (lua_type(L, idx) != LUA_TNUMBER) return false;
    out = lua_tonumber(L, idx);
    return true;
}

bool ToString(lua_State* L, int idx, std::string_view& out) {
    // lua_tolstring turns a number into a string in place, which would confuse Next if the value
    // were a key, so only strings get that far. The view points into Lua's memory and holds only
    // while the string stays reachable from Lua.
    if (lua_type(L, idx) != LUA_TSTRING) return false;
    size_t len = 0;
    const char* s = lua_tolstring(L, idx, &len);
    out = std::string_view(s, len);
    return true;
}

void* ToUserdata(lua_State* L, int idx) { return lua_touserdata(L, idx); }
const void* ToPointer(lua_State* L, int idx) { return lua_topointer(L, idx); }
int UpvalueIndex(int i) { return lua_upvalueindex(i); }

void NewTable(lua_State* L, int narr, int nrec) { lua_createtable(L, narr, nrec); }

void RawSetField(lua_State* L, int tableIdx, std::string_view key) {
    // Pushing the key shifts negative indices. With the table at 1 and the value at 2, tableIdx -2
    // becomes 1 here; after the push, -2 would mean the value. The insert then puts the key below
    // the value, the order lua_rawset expects.
    tableIdx = lua_absindex(L, tableIdx);
    lua_pushlstring(L, key.data(), key.size());
    lua_insert(L, -2);
    lua_rawset(L, tableIdx);
}

void RawSetI(lua_State* L, int tableIdx, int64_t n) { lua_rawseti(L, tableIdx, static_cast<lua_Integer>(n)); }

LuaType RawGetField(lua_State* L, int tableIdx, std::string_view key) {
    tableIdx = lua_absindex(L, tableIdx);
    lua_pushlstring(L, key.data(), key.size());
    return static_cast<LuaType>(lua_rawget(L, tableIdx));
}

LuaType RawGetI(lua_State* L, int tableIdx, int64_t n) {
    return static_cast<LuaType>(lua_rawgeti(L, tableIdx, static_cast<lua_Integer>(n)));
}

LuaType RawGet(lua_State* L, int tableIdx) { return static_cast<LuaType>(lua_rawget(L, tableIdx)); }
void RawSet(lua_State* L, int tableIdx) { lua_rawset(L, tableIdx); }
size_t RawLen(lua_State* L, int idx) { return static_cast<size_t>(lua_rawlen(L, idx)); }
bool RawEqual(lua_State* L, int a, int b) { return lua_rawequal(L, a, b) != 0; }
bool Next(lua_State* L, int tableIdx) { return lua_next(L, tableIdx) != 0; }

void* NewUserdata(lua_State* L, size_t size) { return lua_newuserdatauv(L, size, 0); }
void SetMetatable(lua_State* L, int idx) { lua_setmetatable(L, idx); }
bool GetMetatable(lua_State* L, int idx) { return lua_getmetatable(L, idx) != 0; }

// A nil on top yields LUA_REFNIL instead of a new slot; PushRef turns that back into nil and Unref
// ignores it.
int Ref(lua_State* L) { return luaL_ref(L, LUA_REGISTRYINDEX); }
void Unref(lua_State* L, int ref) { luaL_unref(L, LUA_REGISTRYINDEX, ref); }
void PushRef(lua_State* L, int ref) { lua_rawgeti(L, LUA_REGISTRYINDEX, ref); }

namespace {
// Runs as the message handler while the failed call's stack still exists, which is why the
// traceback can be taken here. An error object whose __tostring gives a string is reported by that
// text alone, without a traceback. Level 1 leaves the handler itself out of the trace.
int Traceback(lua_State* L) {
    const char* msg = lua_tostring(L, 1);
    if (!msg) {
        if (luaL_callmeta(L, 1, "__tostring") && lua_type(L, -1) == LUA_TSTRING) return 1;
        msg = lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, 1));
    }
    luaL_traceback(L, L, msg, 1);
    return 1;
}
}  // namespace

bool PCall(lua_State* L, int nargs, int nresults, std::string& err) {
    // Example: with 5 values and nargs 2 the function is at 3. The handler is inserted there and
    // the function moves to 4. On success, removing 3 leaves just the results; on failure the
    // stack is cut back to 2, after the message has been copied.
    int base = lua_gettop(L) - nargs;  // the function's index
    lua_pushcfunction(L, Traceback);
    lua_insert(L, base);
    int rc = lua_pcall(L, nargs, nresults, base);
    if (rc != LUA_OK) {
        size_t len = 0;
        const char* s = lua_tolstring(L, -1, &len);
        err = s ? std::string(s, len) : std::string("(error without a message)");
        lua_settop(L, base - 1);
        return false;
    }
    lua_remove(L, base);
    return true;
}

bool Load(lua_State* L, std::string_view code, const std::string& chunkName, std::string& err) {
    // Mode "t" makes Lua accept source text only.
    int rc = luaL_loadbufferx(L, code.data(), code.size(), chunkName.c_str(), "t");
    if (rc != LUA_OK) {
        const char* s = lua_tostring(L, -1);
        err = s ? s : "(load error)";
        lua_pop(L, 1);
        // Lua's refusal of a binary chunk does not say which chunk it was.
        if (code.substr(0, 4) == LUA_SIGNATURE) {
            // A leading '@' or '=' is Lua's marker for the kind of chunk name and is dropped for
            // the message: "@a.lua" becomes "a.lua".
            std::string name = !chunkName.empty() && (chunkName[0] == '@' || chunkName[0] == '=') ? chunkName.substr(1) : chunkName;
            err = name + ": precompiled bytecode is refused, only script text is run (" + err + ")";
        }
        return false;
    }
    return true;
}

void SetEnv(lua_State* L, int fnIdx) {
    fnIdx = lua_absindex(L, fnIdx);
    // lua_setupvalue pops the value only when the upvalue exists, so a function without upvalues
    // needs the pop here to keep the stack balanced.
    if (!lua_setupvalue(L, fnIdx, 1)) lua_pop(L, 1);
}

void Error(lua_State* L) {
    lua_error(L);
    // lua_error does not return; this tells the compiler so, as [[noreturn]] requires.
    __builtin_unreachable();
}

void GcStep(lua_State* L) { lua_gc(L, LUA_GCSTEP, 0); }
void GcFull(lua_State* L) { lua_gc(L, LUA_GCCOLLECT, 0); }
size_t GcKilobytes(lua_State* L) { return static_cast<size_t>(lua_gc(L, LUA_GCCOUNT, 0)); }

// Lua gives a new coroutine a copy of the main thread's extra space, so a pointer set on the main
// state before coroutines are created is readable from them too.
void SetExtra(lua_State* L, void* p) { *static_cast<void**>(lua_getextraspace(L)) = p; }
void* GetExtra(lua_State* L) { return *static_cast<void**>(lua_getextraspace(L)); }

}  // namespace script::api
