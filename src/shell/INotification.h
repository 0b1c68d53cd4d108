#pragma once
// A notification on the bus: a name, an optional body object and an optional type string.
#include <memory>
#include <string>

#include "platform/engine/core/Object.h"

namespace shell {

class INotification : public engine::Object {
public:
    virtual const std::string& Name() const = 0;
    virtual engine::ObjectPtr Body() const = 0;
    virtual void SetBody(engine::ObjectPtr body) = 0;
    virtual const std::string& Type() const = 0;
    virtual void SetType(std::string type) = 0;
    virtual std::string ToString() const = 0;
};

using INotificationPtr = std::shared_ptr<INotification>;

}  // namespace shell
