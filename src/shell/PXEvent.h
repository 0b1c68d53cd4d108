#pragma once
// PXEvent: what keyed dispatchers and timers hand to their callbacks.
#include <memory>
#include <string>

#include "platform/engine/core/Delegate.h"
#include "platform/engine/core/Object.h"

namespace shell {

class PXEvent : public engine::Object {
public:
    PXEvent() = default;
    PXEvent(engine::ObjectPtr body, std::string id) : Body(std::move(body)), ID(std::move(id)) {}

    engine::ObjectPtr Body;
    std::string ID;             // the key it was dispatched under (empty for timer events)
    engine::ObjectPtr sender;   // never set by the application
};

using PXEventPtr = std::shared_ptr<PXEvent>;

// One callback taking an event (null for Dispatch(key) without a body).
using PXEventCallBack = engine::Delegate<void(const PXEventPtr&)>;

}  // namespace shell
