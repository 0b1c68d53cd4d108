#pragma once
// Observer: one handler registered on the bus. The handler is read under the observer's own
// lock, which is released before the handler runs.
#include <memory>
#include <mutex>

#include "shell/IObserver.h"

namespace shell {

class Observer : public IObserver {
public:
    explicit Observer(NotifyHandler func) : m_notifyFunction(std::make_shared<const NotifyHandler>(std::move(func))) {}

    void SetNotifyFunction(NotifyHandler func) override;
    void NotifyObserver(const INotificationPtr& notification) override;
    bool CompareNotifyFunction(const NotifyHandler& func) const override;

private:
    // Shared, so a delivery takes the handler under the lock with one reference count.
    std::shared_ptr<const NotifyHandler> m_notifyFunction;
    mutable std::mutex m_syncRoot;
};

}  // namespace shell
