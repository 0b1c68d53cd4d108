/*
 * Adds delivery of a ready-made notification and registration of handlers by name to the sending
 * interface, so code that only sends can depend on INotifier alone.
 */
#pragma once
#include <string>

#include "shell/INotifier.h"
#include "shell/NotifyHandler.h"

namespace shell {

class IFacade : public INotifier {
public:
    virtual void NotifyObservers(const INotificationPtr& note) = 0;
    virtual void RegisterObserver(const std::string& notificationName, const NotifyHandler& func) = 0;
    virtual void RemoveObserver(const std::string& notificationName, const NotifyHandler& func) = 0;
    virtual bool HasObserver(const std::string& notificationName) const = 0;
    virtual void RemoveAllObserver() = 0;
};

}  // namespace shell
