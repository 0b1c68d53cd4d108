#pragma once
// Dispatcher: the callbacks of one key of a PXEventDispatcher, called in the order added.
#include "platform/engine/core/CallbackList.h"
#include "shell/PXEvent.h"

namespace shell {

class Dispatcher {
public:
    engine::CallbackList<void(const PXEventPtr&)> Call;

    // Calls every callback (over a snapshot, so they may add and remove).
    void Dispatch(const PXEventPtr& e) const {
        if (!Call.Empty()) Call.Invoke(e);
    }
};

}  // namespace shell
