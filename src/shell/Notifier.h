#pragma once
// Notifier: a base for senders; each SendNotification goes to m_facade, or, when none was
// given, to the bus existing at the time of sending. Does nothing when there is no bus.
#include "shell/IFacade.h"

namespace shell {

class Notifier : public INotifier {
public:
    Notifier() = default;
    explicit Notifier(IFacade* facade) : m_facade(facade) {}

    void SendNotification(const std::string& notificationName) override;
    void SendNotification(const std::string& notificationName, engine::ObjectPtr body) override;
    void SendNotification(const std::string& notificationName, engine::ObjectPtr body,
                          const std::string& type) override;

protected:
    IFacade* m_facade = nullptr;
};

}  // namespace shell
