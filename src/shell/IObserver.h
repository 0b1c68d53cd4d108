#pragma once
#include "shell/NotifyHandler.h"

namespace shell {

class IObserver {
public:
    virtual ~IObserver() = default;
    virtual void SetNotifyFunction(NotifyHandler func) = 0;
    // Calls the handler with the notification (no lock held during the call).
    virtual void NotifyObserver(const INotificationPtr& notification) = 0;
    virtual bool CompareNotifyFunction(const NotifyHandler& func) const = 0;
};

}  // namespace shell
