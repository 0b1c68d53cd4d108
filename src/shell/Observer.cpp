/*
 * Holds one replaceable handler behind a shared pointer. Setting a new one swaps the pointer, so a
 * delivery already under way finishes with the handler it picked up.
 */
#include "shell/Observer.h"

namespace shell {

void Observer::SetNotifyFunction(NotifyHandler func) {
    std::lock_guard lock(m_syncRoot);
    m_notifyFunction = std::make_shared<const NotifyHandler>(std::move(func));
}

void Observer::NotifyObserver(const INotificationPtr& notification) {
    std::shared_ptr<const NotifyHandler> handler;
    {
        std::lock_guard lock(m_syncRoot);
        handler = m_notifyFunction;
    }
    // With the lock released, the handler may itself call SetNotifyFunction without a deadlock.
    if (handler && *handler) (*handler)(notification);
}

bool Observer::CompareNotifyFunction(const NotifyHandler& func) const {
    std::lock_guard lock(m_syncRoot);
    return *m_notifyFunction == func;
}

}  // namespace shell
