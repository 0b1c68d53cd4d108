#pragma once
// ScriptFunction: a script function the application calls by global path
// ("CSharpManager.ToastViewPlayEffB"). The function is looked up on first use and kept; while it
// is missing every call looks it up again and is skipped. A failing call is logged with its Lua
// traceback and abandoned. Frame-loop thread only.
#include <string>
#include <utility>

#include "platform/script/LuaClass.h"
#include "scripting/LuaMgr.h"

namespace scripting {

class ScriptFunction {
public:
    explicit ScriptFunction(std::string path) : _path(std::move(path)) {}

    const std::string& path() const { return _path; }

    // Calls the function; false when it is missing (or the host is gone) or failed.
    template <typename... A>
    bool operator()(const A&... args) {
        if (!Resolve()) return false;
        try {
            _fn.Call(args...);
            return true;
        } catch (const std::exception& e) {
            LuaMgr::LogScriptError(_path, e);
            return false;
        }
    }

    bool Resolve() {
        if (_fn.IsFunction()) return true;
        _fn = script::LuaRef();
        if (LuaMgr* host = LuaMgr::instance()) _fn = host->FindFunction(_path);
        return _fn.IsFunction();
    }
    void Reset() { _fn = script::LuaRef(); }

private:
    std::string _path;
    script::LuaRef _fn;
};

}  // namespace scripting
