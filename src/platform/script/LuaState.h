#pragma once
// LuaState: one Lua 5.4 engine with the standard libraries, the class registry and a module
// loader hook. Frame-loop thread only.
//
// Errors: DoString and calls through LuaRef throw LuaError carrying the Lua message and its
// traceback. Bound C++ functions never let an exception into Lua: it becomes a Lua error with
// the exception's text (see LuaRegistry.h). Chunks are loaded as text only (precompiled
// bytecode is refused: it can break the engine's memory safety).
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/script/LuaClass.h"
#include "platform/script/LuaRef.h"
#include "platform/script/LuaValue.h"

namespace script {

class LuaState {
public:
    LuaState();
    ~LuaState();
    LuaState(const LuaState&) = delete;
    LuaState& operator=(const LuaState&) = delete;

    lua_State* L() const { return _L; }
    Registry& registry() { return *_registry; }
    // Where failed script callbacks (Lua functions called by C++ through delegates) are
    // reported; the console by default.
    void SetErrorReporter(std::function<void(const std::string& message)> reporter) {
        _registry->errorReporter = std::move(reporter);
    }

    template <typename T>
    ClassBuilder<T> Class(const std::string& name) {
        return BindClass<T>(*_registry, name);
    }

    // Runs a chunk; returns its first result (nil when none). `env`, when a table, becomes the
    // chunk's _ENV. Throws LuaError.
    LuaRef DoString(std::string_view code, const std::string& chunkName = "chunk", const LuaRef& env = {});

    // A module loader: the module's text for a `require` name, or none. Loaders are asked in
    // the order added, after package.preload and before the standard file searchers; the
    // chunk is named after `chunkName(name)` of the text's origin, which the loader may set.
    struct Module {
        std::string text;
        std::string origin;  // for error messages ("velna/main.lua")
    };
    using Loader = std::function<std::optional<Module>(const std::string& name)>;
    void AddLoader(Loader loader);
    // Makes the loaders the only source of modules besides package.preload: the standard
    // searchers of package.path and package.cpath and package.loadlib (native code) go.
    void UseOnlyLoaders();

    LuaRef Globals() const;
    // A value at a dotted path below the global table ("CSharpManager.recevieMessage").
    LuaRef Global(std::string_view dottedPath) const;
    template <typename T>
    void SetGlobal(const std::string& name, const T& value) {
        api::PushGlobalTable(_L);
        PushValue(_L, value);
        api::RawSetField(_L, -2, name);
        api::Pop(_L, 1);
    }
    LuaRef NewTable();
    // A table whose missing keys are looked up in the global table.
    LuaRef NewEnvironment();

    // The per-frame housekeeping: an incremental collection step.
    void Tick();
    void CollectGarbage();

private:
    lua_State* _L = nullptr;
    std::unique_ptr<Registry> _registry;
    std::vector<Loader> _loaders;

    static int Searcher(lua_State* L);
    static int SearchImpl(lua_State* L);
};

}  // namespace script
