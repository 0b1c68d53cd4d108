#pragma once
// NetController: answers "does this address answer a ping within one second?" for the scripts
// and the update check. Each Ping adds a Pinger to this object; its result goes through
// OnNetworkAccessStateHandler to the handler of the latest Ping call.
#include <functional>
#include <string>

#include "shell/SingletonMono.h"

namespace connection {

class NetController : public shell::SingletonMono<NetController> {
public:
    std::function<void(bool)> networkAccessStateHandler;

    void Ping(const std::string& IP, std::function<void(bool)> handler);
    // Logs "current network access:{0}", stores the result, calls the stored handler.
    void OnNetworkAccessStateHandler(bool isAccess);

    bool isAccessNetwork() const { return _isAccessNetwork; }
    void SetIsAccessNetwork(bool v) { _isAccessNetwork = v; }

private:
    bool _isAccessNetwork = false;
};

}  // namespace connection
