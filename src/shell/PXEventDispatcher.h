#pragma once
// PXEventDispatcher: callbacks by string key. The same callback may be added to a key more
// than once (and is then called as often); removing takes out its last occurrence, and a key
// whose last callback is removed disappears. Frame-loop thread only (not locked).
#include <map>
#include <memory>
#include <string>

#include "shell/Dispatcher.h"
#include "shell/IPXEventDispatcher.h"

namespace shell {

class PXEventDispatcher : public IPXEventDispatcher {
public:
    void ClearAllEvents() override;
    // Calls the key's callbacks with no event.
    void Dispatch(const std::string& key) override;
    // Calls the key's callbacks with a PXEvent{Body = body, ID = key}.
    void Dispatch(const std::string& key, engine::ObjectPtr body) override;
    // Calls the callbacks registered under e->ID with e.
    void Dispatch(const PXEventPtr& e);
    bool HasRegister(const std::string& key) const override;
    void RegisterEvent(const std::string& key, const PXEventCallBack& call) override;
    void UnRegisterEvent(const std::string& key) override;
    void UnRegisterEvent(const std::string& key, const PXEventCallBack& call) override;

private:
    // Shared so a callback may remove its own key while the key is being dispatched.
    std::map<std::string, std::shared_ptr<Dispatcher>, std::less<>> _map;

    std::shared_ptr<Dispatcher> Find(const std::string& key) const;
};

}  // namespace shell
