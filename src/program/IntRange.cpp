/*
 * Reversed bounds return before assignment, leaving the zero initialisers; equal bounds such as 5
 * ~ 5 are accepted.
 */
#include "program/IntRange.h"

#include "shell/DebugUtil.h"

namespace program {

IntRange::IntRange(int32_t min, int32_t max) {
    if (max < min) {
        shell::DebugUtil::MyLog("Invalid Range{0} ~ {1}", min, max);
        return;
    }
    _min = min;
    _max = max;
}

}  // namespace program
