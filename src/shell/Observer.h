#pragma once
// Observer: one handler registered on the bus. The handler is read under the observer's own
// lock, which is released before the handler runs.
#include <mutex>

#include "shell/IObserver.h"

namespace shell {

class Observer : public IObserver {
public:
    explicit Observer(NotifyHandler func) : m_notifyFunction(std::move(func)) {}

    void SetNotifyFunction(NotifyHandler func) override;
    void NotifyObserver(const INotificationPtr& notification) override;
    bool CompareNotifyFunction(const NotifyHandler& func) const override;

private:
    NotifyHandler m_notifyFunction;
    mutable std::mutex m_syncRoot;
};

}  // namespace shell
