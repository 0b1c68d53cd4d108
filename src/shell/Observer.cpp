#include "shell/Observer.h"

namespace shell {

void Observer::SetNotifyFunction(NotifyHandler func) {
    std::lock_guard lock(m_syncRoot);
    m_notifyFunction = std::move(func);
}

void Observer::NotifyObserver(const INotificationPtr& notification) {
    NotifyHandler handler;
    {
        std::lock_guard lock(m_syncRoot);
        handler = m_notifyFunction;
    }
    if (handler) handler(notification);
}

bool Observer::CompareNotifyFunction(const NotifyHandler& func) const {
    std::lock_guard lock(m_syncRoot);
    return m_notifyFunction == func;
}

}  // namespace shell
