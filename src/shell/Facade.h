#pragma once
// Facade: the notification bus, a single-instance component.
//
// Handlers are kept per notification name in registration order; a handler is registered at
// most once per name. NotifyObservers copies the name's list under the bus lock, releases it
// and calls each observer of the copy in order on the sending thread, so a handler may send,
// register and remove freely: what it changes applies to later deliveries only (an observer
// removed during a delivery still gets that notification; one added during it does not). An
// exception from a handler ends that delivery and reaches the sender.
//
// Locks: _staticSyncRoot guards the instance slot, _syncRoot the map, each Observer its
// handler. No lock is held while a handler runs. The lists are copy-on-write, so the copy
// taken by a delivery is one shared pointer.
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/engine/scene/Component.h"
#include "shell/IFacade.h"
#include "shell/Observer.h"

namespace shell {

class Facade : public engine::Component, public IFacade {
public:
    // Throws "Facade must be singleton" when a bus already exists.
    Facade();
    ~Facade() override;

    // The bus, or null before it is created and after it is destroyed. Any thread.
    static Facade* Instance();

    void SendNotification(const std::string& notificationName) override;
    void SendNotification(const std::string& notificationName, engine::ObjectPtr body) override;
    void SendNotification(const std::string& notificationName, engine::ObjectPtr body,
                          const std::string& type) override;

    void NotifyObservers(const INotificationPtr& note) override;
    void RegisterObserver(const std::string& notificationName, const NotifyHandler& func) override;
    void RemoveObserver(const std::string& notificationName, const NotifyHandler& func) override;
    bool HasObserver(const std::string& notificationName) const override;
    void RemoveAllObserver() override;

    void OnDestroy() override;

private:
    using ObserverList = std::vector<std::shared_ptr<Observer>>;
    using ObserverListPtr = std::shared_ptr<const ObserverList>;

    std::map<std::string, ObserverListPtr, std::less<>> _observerMap;
    static inline std::mutex _staticSyncRoot;
    mutable std::mutex _syncRoot;
    static inline Facade* instance = nullptr;

    void ReleaseSlot();
};

}  // namespace shell
