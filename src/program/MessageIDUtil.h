#pragma once
// MessageIDUtil: identifiers for robot requests that carry one (the stop message). They run 0, 1,
// 2, ... from application start; after 2147483646 the counter starts at 0 again (the largest
// 32-bit value itself is never handed out). Frame-loop thread.
#include <cstdint>

namespace program {

class MessageIDUtil {
public:
    // Logs "Current Message ID: {0}" and hands out the current value.
    static int32_t GetNewID();
    // The value the next GetNewID hands out (before the wrap rule).
    static int32_t CurrentMessageID() { return _currentMessageID; }
    static void SetCurrentMessageID(int32_t id) { _currentMessageID = id; }

private:
    static inline int32_t _currentMessageID = 0;
};

}  // namespace program
