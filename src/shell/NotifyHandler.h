#pragma once
// A handler on the notification bus. The returned bool is ignored by the bus. Two handlers are
// the same when they are equal as delegates (same object and member function, same free
// function, same script function; a plain lambda only equals itself and its copies).
#include "platform/engine/core/Delegate.h"
#include "shell/INotification.h"

namespace shell {

using NotifyHandler = engine::Delegate<bool(const INotificationPtr&)>;

}  // namespace shell
