/*
 * Anchors Lua values in the engine's registry table so that C++ can hold them between calls. A
 * reference keeps the slot number in a shared holder, and each read pushes the value back from
 * that slot. Liveness goes through the shared token: once its L is null, reads give nil. Apart
 * from Push, the methods leave the Lua stack at the height they found.
 */
#include "platform/script/LuaRef.h"

#include <lua.hpp>

namespace script {

LuaRef::Holder::~Holder() {
    // Once the engine is closed its slots are gone with it, and luaL_unref would touch freed
    // memory.
    if (token && token->L && ref != api::NO_REF) luaL_unref(token->L, LUA_REGISTRYINDEX, ref);
}

LuaRef::LuaRef(lua_State* L, int idx) {
    if (lua_isnoneornil(L, idx)) return;
    _holder = std::make_shared<Holder>();
    _holder->token = Registry::Of(L).token();
    _identity = reinterpret_cast<uintptr_t>(lua_topointer(L, idx));
    if (_identity == 0) _identity = 1;  // numbers and strings: a value, not an identity
    // luaL_ref pops what it stores, so a copy is pushed and the caller's stack stays as it was.
    lua_pushvalue(L, idx);
    _holder->ref = luaL_ref(L, LUA_REGISTRYINDEX);
}

lua_State* LuaRef::state() const { return _holder && _holder->token ? _holder->token->L : nullptr; }

bool LuaRef::IsNil() const { return state() == nullptr; }

namespace {
int TypeOf(const LuaRef& r) {
    lua_State* L = r.state();
    if (!L) return LUA_TNIL;
    r.Push(L);
    int t = lua_type(L, -1);
    lua_pop(L, 1);
    return t;
}
}  // namespace

bool LuaRef::IsFunction() const { return TypeOf(*this) == LUA_TFUNCTION; }
bool LuaRef::IsTable() const { return TypeOf(*this) == LUA_TTABLE; }

void LuaRef::Push(lua_State* L) const {
    if (state()) lua_rawgeti(L, LUA_REGISTRYINDEX, _holder->ref);
    else lua_pushnil(L);
}

LuaRef LuaRef::Field(std::string_view key) const {
    lua_State* L = state();
    if (!L) return {};
    Push(L);
    LuaRef out;
    if (lua_type(L, -1) == LUA_TTABLE) {
        lua_pushlstring(L, key.data(), key.size());
        lua_rawget(L, -2);
        out = LuaRef(L, -1);
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    return out;
}

LuaRef LuaRef::Path(std::string_view dotted) const {
    lua_State* L = state();
    if (!L) return {};
    int top = lua_gettop(L);
    Push(L);
    while (true) {
        size_t dot = dotted.find('.');
        std::string_view part = dotted.substr(0, dot);
        // Tables with an "__index" fall-back (the script environment) are followed through it.
        if (lua_type(L, -1) != LUA_TTABLE) {
            lua_settop(L, top);
            return {};
        }
        lua_pushlstring(L, part.data(), part.size());
        lua_rawget(L, -2);
        // A raw miss is retried once in an "__index" table, itself read raw; an "__index" function
        // is not called and the step gives nil.
        if (lua_isnil(L, -1) && lua_getmetatable(L, -2)) {
            lua_pushstring(L, "__index");
            lua_rawget(L, -2);
            if (lua_type(L, -1) == LUA_TTABLE) {
                lua_pushlstring(L, part.data(), part.size());
                lua_rawget(L, -2);
                // The stack is table, nil, metatable, fall-back, value: the value replaces the nil
                // at -4, and the pop drops the two entries left above it.
                lua_replace(L, -4);
                lua_pop(L, 2);
            } else {
                lua_pop(L, 2);
            }
        }
        lua_remove(L, -2);
        if (dot == std::string_view::npos) break;
        dotted = dotted.substr(dot + 1);
    }
    LuaRef out(L, -1);
    lua_settop(L, top);
    return out;
}

}  // namespace script
