/*
 * Install hands the message controller and the view scripts lookups that turn a global path into a
 * callable, each holding its own reference to the Lua function. Uninstall takes back both the
 * lookups and the callables already given out.
 */
#include "scripting/ScriptHooks.h"

#include <variant>

#include "platform/script/LuaClass.h"
#include "protocol/MessageController.h"
#include "scripting/LuaMgr.h"
#include "ui/ViewScripts.h"

namespace scripting {

namespace {
// Calls fn(args...) where each argument is a string, an integer or a callback; a failure is
// logged with its traceback and the call abandoned.
void CallWithArgs(const script::LuaRef& fn, const std::string& path, const std::vector<ui::ScriptArg>& args) {
    // A reference without an engine has no state, so the call is dropped silently.
    lua_State* L = fn.state();
    if (!L) return;
    int top = script::api::GetTop(L);
    fn.Push(L);
    for (const auto& a : args) std::visit([L](const auto& v) { script::PushValue(L, v); }, a);
    std::string err;
    bool ok = script::api::PCall(L, static_cast<int>(args.size()), 0, err);
    // Restores the stack height noted before the push, whether the call succeeded or failed, so
    // repeated calls cannot fill the Lua stack.
    script::api::SetTop(L, top);
    if (!ok) LuaMgr::LogScriptError(path, script::LuaError(err));
}
}  // namespace

void ScriptHooks::Install(LuaMgr& host) {
    protocol::MessageController::ScriptLookup lookup;
    lookup.findReceive = [&host](const std::string& path) -> protocol::MessageController::LuaReceive {
        // An empty result tells the caller that the function is absent.
        auto fn = host.FindFunction(path);
        if (!fn.IsFunction()) return {};
        // Nothing is caught here, so a script error leaves as an exception to whoever calls the
        // receiver.
        return [fn](int first, int second, int length, const protocol::Bytes& bytes) {
            fn.Call(first, second, length, bytes);
        };
    };
    lookup.findReceiveSpecial = [&host](const std::string& path) -> protocol::MessageController::LuaReceiveSpecial {
        auto fn = host.FindFunction(path);
        if (!fn.IsFunction()) return {};
        return [fn](int port, const protocol::Bytes& bytes) { fn.Call(port, bytes); };
    };
    protocol::MessageController::SetScriptLookup(std::move(lookup));
    ui::ViewScripts::SetFinder([&host](const std::string& path) -> ui::ScriptCall {
        auto fn = host.FindFunction(path);
        if (!fn.IsFunction()) return {};
        return [fn, path](const std::vector<ui::ScriptArg>& args) { CallWithArgs(fn, path, args); };
    });
}

void ScriptHooks::Uninstall(LuaMgr& /*host*/) {
    // The lookups hold the host by reference and must not outlast it.
    protocol::MessageController::SetScriptLookup({});
    ui::ViewScripts::SetFinder(nullptr);
    // Receivers found earlier keep Lua references of their own, which clearing the lookup does not
    // release.
    if (auto* mc = protocol::MessageController::instance()) {
        mc->luaReceive = nullptr;
        mc->luaReceiveSpecail = nullptr;
    }
}

}  // namespace scripting
