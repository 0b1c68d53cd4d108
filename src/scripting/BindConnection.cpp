// Bindings of the connection layer: the reachability check (the connection dialog once it exists).
#include "connection/NetController.h"
#include "platform/script/LuaState.h"
#include "scripting/ScriptBindings.h"

namespace scripting {

void BindConnection(script::LuaState& lua) {
    using NC = connection::NetController;
    lua.Class<NC>("NetController")
        .Service(&NC::instance)
        .Method("Ping", &NC::Ping)
        .Method("OnNetworkAccessStateHandler", &NC::OnNetworkAccessStateHandler)
        .Property("isAccessNetwork", &NC::isAccessNetwork, &NC::SetIsAccessNetwork)
        .Field("networkAccessStateHandler", &NC::networkAccessStateHandler);
}

}  // namespace scripting
