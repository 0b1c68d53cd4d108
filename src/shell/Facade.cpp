/*
 * Delivers named notifications to registered handlers through one process-wide bus. The
 * SendNotification overloads build a Notification and pass it to NotifyObservers, which looks up
 * the observers by name. Registration and removal replace a name's list instead of editing it, so
 * a list already handed to a delivery never changes.
 */
#include "shell/Facade.h"

#include <stdexcept>

#include "shell/Notification.h"

namespace shell {

Facade::Facade() {
    std::lock_guard lock(_staticSyncRoot);
    // A throwing constructor runs no destructor of this class, so the existing bus keeps its slot.
    if (instance) throw std::runtime_error("Facade must be singleton");
    instance = this;
}

Facade::~Facade() { ReleaseSlot(); }

// The two locks are taken one after the other, never nested.
void Facade::OnDestroy() {
    {
        std::lock_guard lock(_syncRoot);
        _observerMap.clear();
    }
    ReleaseSlot();
}

void Facade::ReleaseSlot() {
    std::lock_guard lock(_staticSyncRoot);
    // Makes a second release harmless: after OnDestroy a new bus may take the slot before the old
    // object is destroyed, and must keep it.
    if (instance == this) instance = nullptr;
}

Facade* Facade::Instance() {
    std::lock_guard lock(_staticSyncRoot);
    return instance;
}

void Facade::SendNotification(const std::string& notificationName) {
    NotifyObservers(Notification::Create(notificationName));
}

void Facade::SendNotification(const std::string& notificationName, engine::ObjectPtr body) {
    NotifyObservers(Notification::Create(notificationName, std::move(body)));
}

void Facade::SendNotification(const std::string& notificationName, engine::ObjectPtr body, const std::string& type) {
    NotifyObservers(Notification::Create(notificationName, std::move(body), type));
}

void Facade::NotifyObservers(const INotificationPtr& note) {
    if (!note) return;
    ObserverListPtr observers;
    {
        std::lock_guard lock(_syncRoot);
        auto it = _observerMap.find(note->Name());
        if (it == _observerMap.end()) return;
        // Sharing ownership keeps this list alive even if the name is erased during the delivery.
        observers = it->second;
    }
    for (const auto& observer : *observers) observer->NotifyObserver(note);
}

void Facade::RegisterObserver(const std::string& notificationName, const NotifyHandler& func) {
    std::lock_guard lock(_syncRoot);
    // A new name gets a null entry here, which the last statement fills.
    auto& list = _observerMap[notificationName];
    if (list) {
        for (const auto& observer : *list)
            if (observer->CompareNotifyFunction(func)) return;
    }
    auto next = list ? std::make_shared<ObserverList>(*list) : std::make_shared<ObserverList>();
    next->push_back(std::make_shared<Observer>(func));
    list = std::move(next);
}

void Facade::RemoveObserver(const std::string& notificationName, const NotifyHandler& func) {
    std::lock_guard lock(_syncRoot);
    auto it = _observerMap.find(notificationName);
    if (it == _observerMap.end()) return;
    const ObserverList& list = *it->second;
    for (size_t i = 0; i < list.size(); ++i) {
        if (!list[i]->CompareNotifyFunction(func)) continue;
        // Removing the last observer erases the name as well. list refers into the erased entry,
        // so return at once.
        if (list.size() == 1) {
            _observerMap.erase(it);
            return;
        }
        auto next = std::make_shared<ObserverList>(list);
        next->erase(next->begin() + static_cast<std::ptrdiff_t>(i));
        it->second = std::move(next);
        return;
    }
}

bool Facade::HasObserver(const std::string& notificationName) const {
    std::lock_guard lock(_syncRoot);
    auto it = _observerMap.find(notificationName);
    return it != _observerMap.end() && !it->second->empty();
}

// Unlike OnDestroy, this leaves the bus in its slot and usable.
void Facade::RemoveAllObserver() {
    std::lock_guard lock(_syncRoot);
    _observerMap.clear();
}

}  // namespace shell
