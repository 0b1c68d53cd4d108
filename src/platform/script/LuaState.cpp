/*
 * Owns one Lua engine and its class registry, feeds `require` from C++ loaders and runs chunks.
 * The constructor puts a searcher into package.searchers; `require` calls it, it asks the loaders
 * in turn, and the text found is compiled and returned as a function. Results leave as LuaRef
 * values, taken before the stack is cut back.
 */
#include "platform/script/LuaState.h"

#include <lua.hpp>

namespace script {

namespace {
LuaState* StateOf(lua_State* L) {
    return static_cast<LuaState*>(lua_touserdata(L, lua_upvalueindex(1)));
}
}  // namespace

LuaState::LuaState() {
    _L = luaL_newstate();
    if (!_L) throw LuaError("cannot create the Lua engine (out of memory)");
    luaL_openlibs(_L);
    _registry = std::make_unique<Registry>(_L);

    // Our searcher goes right after package.preload.
    lua_getglobal(_L, "package");
    lua_getfield(_L, -1, "searchers");
    lua_Integer n = static_cast<lua_Integer>(lua_rawlen(_L, -1));
    // Moves from the end so that no entry is overwritten: with four searchers 4 goes to 5, 3 to 4
    // and 2 to 3, which frees slot 2.
    for (lua_Integer i = n; i >= 2; --i) {
        lua_rawgeti(_L, -1, i);
        lua_rawseti(_L, -2, i + 1);
    }
    // The closure keeps this raw address, which holds because LuaState cannot be copied.
    lua_pushlightuserdata(_L, this);
    lua_pushcclosure(_L, Searcher, 1);
    lua_rawseti(_L, -2, 2);
    lua_pop(_L, 2);
}

LuaState::~LuaState() {
    lua_State* L = _L;
    _registry->token()->L = nullptr;  // references left in C++ go quiet from here on
    lua_close(L);
    // Goes after lua_close, since finalizers run during the close and may still use classes and
    // invokers.
    _registry.reset();
}

// Pushes the loader function and its origin (2), a "not found" text (1), or an error
// message (-1). Every C++ object is gone when it returns, so the caller may raise.
int LuaState::SearchImpl(lua_State* L) {
    LuaState* self = StateOf(L);
    size_t len = 0;
    const char* s = lua_tolstring(L, 1, &len);
    if (!s) {
        lua_pushstring(L, "module name expected");
        return -1;
    }
    std::string name(s, len);
    std::optional<Module> found;
    int n = Registry::Guard(L, [&]() -> int {
        for (const auto& loader : self->_loaders) {
            found = loader(name);
            // The first loader with an answer wins. A loader that throws ends the search through
            // Guard's -1.
            if (found) return 0;
        }
        return 0;
    });
    if (n < 0) return -1;
    if (!found) {
        // A string result tells `require` to go on to the next searcher; it is added to the final
        // "module not found" message.
        std::string msg = "\n\tno script '" + name + "' in the resources or the script directories";
        lua_pushlstring(L, msg.data(), msg.size());
        return 1;
    }
    std::string err;
    // The leading "@" makes Lua treat the chunk name as a file name in messages and tracebacks.
    if (!api::Load(L, found->text, "@" + (found->origin.empty() ? name : found->origin), err)) {
        lua_pushlstring(L, err.data(), err.size());
        // A module that was found but does not compile raises an error, so later searchers are not
        // tried.
        return -1;
    }
    const std::string& origin = found->origin.empty() ? name : found->origin;
    lua_pushlstring(L, origin.data(), origin.size());
    return 2;
}

int LuaState::Searcher(lua_State* L) {
    int n = SearchImpl(L);
    // lua_error may jump past destructors, which is why the strings and the module live in
    // SearchImpl.
    if (n < 0) lua_error(L);
    return n;
}

void LuaState::AddLoader(Loader loader) { _loaders.push_back(std::move(loader)); }

void LuaState::UseOnlyLoaders() {
    lua_getglobal(_L, "package");
    lua_getfield(_L, -1, "searchers");
    lua_Integer n = static_cast<lua_Integer>(lua_rawlen(_L, -1));
    // Slots 1 and 2, package.preload and our searcher, stay. Clearing from the end keeps the list
    // free of holes.
    for (lua_Integer i = n; i > 2; --i) {
        lua_pushnil(_L);
        lua_rawseti(_L, -2, i);
    }
    lua_pop(_L, 1);
    lua_pushnil(_L);
    lua_setfield(_L, -2, "loadlib");
    lua_pop(_L, 1);
}

LuaRef LuaState::DoString(std::string_view code, const std::string& chunkName, const LuaRef& env) {
    int top = lua_gettop(_L);
    std::string err;
    if (!api::Load(_L, code, chunkName, err)) throw LuaError(err);
    if (env.IsTable()) {
        env.Push(_L);
        // The environment was pushed on top of the chunk, so the function is at -2.
        api::SetEnv(_L, -2);
    }
    // One result is requested, so a chunk returning nothing yields nil and thus an empty
    // reference.
    if (!api::PCall(_L, 0, 1, err)) throw LuaError(err);
    LuaRef result(_L, -1);
    lua_settop(_L, top);
    return result;
}

LuaRef LuaState::Globals() const {
    lua_pushglobaltable(_L);
    LuaRef g(_L, -1);
    lua_pop(_L, 1);
    return g;
}

LuaRef LuaState::Global(std::string_view dottedPath) const { return Globals().Path(dottedPath); }

LuaRef LuaState::NewTable() {
    lua_newtable(_L);
    LuaRef t(_L, -1);
    lua_pop(_L, 1);
    return t;
}

LuaRef LuaState::NewEnvironment() {
    lua_newtable(_L);
    lua_createtable(_L, 0, 1);
    lua_pushglobaltable(_L);
    // Only reads fall back to the globals; a chunk's global assignments land in the new table.
    lua_setfield(_L, -2, "__index");
    lua_setmetatable(_L, -2);
    LuaRef t(_L, -1);
    lua_pop(_L, 1);
    return t;
}

void LuaState::Tick() { api::GcStep(_L); }
void LuaState::CollectGarbage() { api::GcFull(_L); }

}  // namespace script
