#pragma once
// ScriptBindings: the application classes offered to the scripts, each with exactly the members
// the scripts may use. Every class table is a global named after the class
// (`MessageController.Send(m)`, `ByteUtil.Int2Byte(300)`); single-instance services answer on
// their class table with the current instance.
//
// Besides the offered classes, the types those members hand to the scripts are bound so that
// their values can be read: PXEvent, CodePair, MessageClass, the reply messages (fields read),
// and LuaEnv (the engine object that `luaEnv` returns). A small part of the engine is bound too
// (BindEngine: GameObject, Component, Text, Button, Time).
#include <functional>
#include <string>

namespace script {
class LuaState;
}

namespace scripting {

void BindAll(script::LuaState& lua);

void BindShell(script::LuaState& lua);
void BindProtocol(script::LuaState& lua);
void BindResources(script::LuaState& lua);
void BindHost(script::LuaState& lua);
void BindUi(script::LuaState& lua);
void BindConnection(script::LuaState& lua);
void BindFirmware(script::LuaState& lua);
void BindEngine(script::LuaState& lua);
void BindEditor(script::LuaState& lua);

// Bindings of a layer above this one (the app's own services), run by BindAll after the ones
// above, in the order added; one of the same name is replaced. Add them before the host wakes.
using Binder = std::function<void(script::LuaState&)>;
void AddBinder(const std::string& name, Binder binder);
void RemoveBinder(const std::string& name);

}  // namespace scripting
