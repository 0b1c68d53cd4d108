// Bindings of the script host itself, and BindAll.
#include "platform/script/LuaState.h"
#include "scripting/LuaMgr.h"
#include "scripting/ScriptBindings.h"

namespace scripting {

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
}

}  // namespace scripting
