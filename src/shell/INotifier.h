/*
 * The sending side of the notification bus: a notification always has a name and may carry a body,
 * or a body and a type.
 */
#pragma once
#include <string>

#include "platform/engine/core/Object.h"

namespace shell {

class INotifier {
public:
    virtual ~INotifier() = default;
    virtual void SendNotification(const std::string& notificationName) = 0;
    virtual void SendNotification(const std::string& notificationName, engine::ObjectPtr body) = 0;
    virtual void SendNotification(const std::string& notificationName, engine::ObjectPtr body,
                                  const std::string& type) = 0;
};

}  // namespace shell
