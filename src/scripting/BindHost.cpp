// Bindings of the host calls (CallManager), once the host layer offers them.
#include "platform/script/LuaState.h"
#include "scripting/ScriptBindings.h"

namespace scripting {

void BindHost(script::LuaState& /*lua*/) {}

}  // namespace scripting
