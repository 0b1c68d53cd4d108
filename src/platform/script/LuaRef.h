#pragma once
// LuaRef: a reference to one Lua value (a function, a table, ...) kept in the engine's registry.
// Copies share the reference; the last copy releases it. A reference outliving its engine reads
// as nil and calls through it do nothing (they return the result type's default).
// Two references are the same function when they refer to the same Lua value (Identity()).
#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/script/LuaApi.h"
#include "platform/script/LuaRegistry.h"

namespace script {

class LuaRef {
public:
    LuaRef() = default;
    // References the value at idx.
    LuaRef(lua_State* L, int idx);

    // The engine, or null when it is closed or the reference is empty.
    lua_State* state() const;
    bool IsNil() const;
    bool IsFunction() const;
    bool IsTable() const;
    // Pushes the value (nil when empty or the engine is closed). Needs a live engine.
    void Push(lua_State* L) const;
    // Identity of the value (the same Lua function gives the same number), 0 when empty.
    uint64_t Identity() const { return _identity; }
    const StateToken* Engine() const { return _holder ? _holder->token.get() : nullptr; }

    // t[key] of a table (raw access); nil when this is no table.
    LuaRef Field(std::string_view key) const;
    // A function found at a dotted path ("CSharpManager.recevieMessage") below this table;
    // nil when any step is missing or no table.
    LuaRef Path(std::string_view dotted) const;

    // Calls the function with the arguments and converts the first result. Defined in
    // LuaClass.h: include that header where Call is used.
    // Throws LuaError with the traceback when the script fails.
    template <typename R = void, typename... A>
    R Call(const A&... args) const;

    explicit operator bool() const { return !IsNil(); }

private:
    struct Holder {
        std::shared_ptr<StateToken> token;
        int ref = api::NO_REF;
        ~Holder();
    };
    std::shared_ptr<Holder> _holder;
    uint64_t _identity = 0;
};

}  // namespace script
