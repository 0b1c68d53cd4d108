// Bindings of the script host itself, and BindAll.
#include "platform/script/LuaState.h"
#include "scripting/LuaMgr.h"
#include "scripting/ScriptBindings.h"

#include <mutex>
#include <utility>
#include <vector>

namespace scripting {

namespace {
std::mutex gBindersMutex;
// A function-local static is built on first use, so AddBinder also works from another file's
// static initialiser. Callers hold gBindersMutex while they touch the list.
std::vector<std::pair<std::string, Binder>>& Binders() {
    static std::vector<std::pair<std::string, Binder>> binders;
    return binders;
}
}  // namespace

// A repeated name replaces the binder in its old place: A, B, then A again still runs A before B.
// The change reaches only states bound afterwards.
void AddBinder(const std::string& name, Binder binder) {
    std::lock_guard lock(gBindersMutex);
    for (auto& [n, b] : Binders())
        if (n == name) {
            b = std::move(binder);
            return;
        }
    Binders().emplace_back(name, std::move(binder));
}

void RemoveBinder(const std::string& name) {
    std::lock_guard lock(gBindersMutex);
    auto& list = Binders();
    std::erase_if(list, [&](const auto& e) { return e.first == name; });
}

// Base classes are bound before the classes derived from them, so the order matters. Added binders
// run last and can build on everything registered above.
void BindAll(script::LuaState& lua) {
    BindEngine(lua);
    BindShell(lua);
    BindProtocol(lua);
    BindResources(lua);
    BindHost(lua);
    BindUi(lua);
    BindConnection(lua);  // its views derive from BaseView
    BindFirmware(lua);
    BindEditor(lua);

    // The engine object the scripts get from LuaMgr.luaEnv.
    lua.Class<script::LuaState>("LuaEnv")
        .Method("DoString",
                [](script::LuaState& s, const std::string& code, std::optional<std::string> chunkName) {
                    return s.DoString(code, chunkName.value_or("chunk"));
                })
        .Method("FullGc", &script::LuaState::CollectGarbage);

    lua.Class<LuaMgr>("LuaMgr")
        .Service(&LuaMgr::instance)
        .Static("RemoveUTF8Bom", &LuaMgr::RemoveUTF8Bom)
        .Method("DoFile", &LuaMgr::DoFile)
        .Method("AddPaths",
                [](LuaMgr& m, std::optional<std::vector<std::string>> paths) {
                    if (paths) m.AddPaths(*paths);
                })
        .Static("Bytes2Float", &LuaMgr::Bytes2Float)
        .Property("luaEnv", [](LuaMgr& m) { return m.luaEnv.get(); });

    std::vector<std::pair<std::string, Binder>> extra;
    {
        std::lock_guard lock(gBindersMutex);
        // Copies the list so that the binders run without the lock; one that calls AddBinder would
        // otherwise block on a mutex its own thread holds.
        extra = Binders();
    }
    for (const auto& [name, bind] : extra)
        if (bind) bind(lua);
}

}  // namespace scripting
