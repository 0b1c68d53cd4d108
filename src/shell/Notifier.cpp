/*
 * Forwards each send to a bus chosen anew per call, so a sender may be created before the bus
 * exists.
 */
#include "shell/Notifier.h"

#include "shell/Facade.h"

namespace shell {

namespace {
// A given facade wins; the result can still be null, which callers must test.
IFacade* BusOf(IFacade* given) { return given ? given : Facade::Instance(); }
}  // namespace

void Notifier::SendNotification(const std::string& notificationName) {
    if (auto* f = BusOf(m_facade)) f->SendNotification(notificationName);
}

void Notifier::SendNotification(const std::string& notificationName, engine::ObjectPtr body) {
    if (auto* f = BusOf(m_facade)) f->SendNotification(notificationName, std::move(body));
}

void Notifier::SendNotification(const std::string& notificationName, engine::ObjectPtr body, const std::string& type) {
    if (auto* f = BusOf(m_facade)) f->SendNotification(notificationName, std::move(body), type);
}

}  // namespace shell
