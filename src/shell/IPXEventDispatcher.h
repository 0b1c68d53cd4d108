/*
 * Interface for events keyed by string, dispatched with or without a body.
 */
#pragma once
#include <string>

#include "shell/PXEvent.h"

namespace shell {

class IPXEventDispatcher {
public:
    virtual ~IPXEventDispatcher() = default;
    virtual void ClearAllEvents() = 0;
    virtual void Dispatch(const std::string& key) = 0;
    virtual void Dispatch(const std::string& key, engine::ObjectPtr body) = 0;
    virtual bool HasRegister(const std::string& key) const = 0;
    virtual void RegisterEvent(const std::string& key, const PXEventCallBack& call) = 0;
    // Names only the key; the overload below also names the one callback meant.
    virtual void UnRegisterEvent(const std::string& key) = 0;
    virtual void UnRegisterEvent(const std::string& key, const PXEventCallBack& call) = 0;
};

}  // namespace shell
