/*
 * Runs a reachability check through a one-shot Pinger component, keeps its latest answer and
 * passes that answer to the caller's handler.
 */
#include "connection/NetController.h"

#include "connection/Pinger.h"
#include "platform/engine/scene/GameObject.h"
#include "shell/DebugUtil.h"

namespace connection {

void NetController::Ping(const std::string& IP, std::function<void(bool)> handler) {
    networkAccessStateHandler = std::move(handler);
    // Pinger::Start reads IP, so it has to run after the assignments below.
    auto* p = gameObject()->AddComponent<Pinger>();
    p->IP = IP;
    p->networkAccessStateHandler = [this](bool ok) { OnNetworkAccessStateHandler(ok); };
}

void NetController::OnNetworkAccessStateHandler(bool isAccess) {
    shell::DebugUtil::MyLog("current network access:{0}", isAccess ? "True" : "False");
    _isAccessNetwork = isAccess;
    if (networkAccessStateHandler) networkAccessStateHandler(isAccess);
}

}  // namespace connection
