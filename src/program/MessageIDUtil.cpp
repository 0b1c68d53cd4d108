/*
 * Hands out consecutive request numbers, wrapping before the increment so that the signed counter
 * cannot overflow.
 */
#include "program/MessageIDUtil.h"

#include <limits>

#include "shell/DebugUtil.h"

namespace program {

int32_t MessageIDUtil::GetNewID() {
    shell::DebugUtil::MyLog("Current Message ID: {0}", _currentMessageID);
    if (_currentMessageID == std::numeric_limits<int32_t>::max()) _currentMessageID = 0;
    return _currentMessageID++;
}

}  // namespace program
