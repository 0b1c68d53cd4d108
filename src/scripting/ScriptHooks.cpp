#include "scripting/ScriptHooks.h"

#include "platform/script/LuaClass.h"
#include "protocol/MessageController.h"
#include "scripting/LuaMgr.h"
#include "scripting/ScriptFirmwareUi.h"

namespace scripting {

void ScriptHooks::Install(LuaMgr& host) {
    protocol::MessageController::ScriptLookup lookup;
    lookup.findReceive = [&host](const std::string& path) -> protocol::MessageController::LuaReceive {
        auto fn = host.FindFunction(path);
        if (!fn.IsFunction()) return {};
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
    // Only in place of the built-in stand-in: a UI the app set at start stays.
    if (dynamic_cast<firmware::BuiltInFirmwareUi*>(&firmware::FirmwareUi::Get()))
        firmware::FirmwareUi::Set(std::make_shared<ScriptFirmwareUi>());
}

void ScriptHooks::Uninstall(LuaMgr& /*host*/) {
    protocol::MessageController::SetScriptLookup({});
    if (dynamic_cast<ScriptFirmwareUi*>(&firmware::FirmwareUi::Get())) firmware::FirmwareUi::Set(nullptr);
    if (auto* mc = protocol::MessageController::instance()) {
        mc->luaReceive = nullptr;
        mc->luaReceiveSpecail = nullptr;
    }
}

}  // namespace scripting
