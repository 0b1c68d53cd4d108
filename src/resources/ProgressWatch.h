#pragma once
// Stall check for a request polled frame by frame. The caller keeps the watch in two fields:
// the last progress seen and the real time it was seen (set them to 0 and now when the request
// starts).
#include "platform/engine/time/Clock.h"

namespace resources {

// Takes the request's progress now; true when it has not moved for more than `limit` seconds.
inline bool ProgressStalled(float progress, float& lastProgress, double& lastProgressTime, double limit) {
    const double now = engine::Time::realtimeSinceStartup();
    if (progress != lastProgress) {
        lastProgress = progress;
        lastProgressTime = now;
        return false;
    }
    return now - lastProgressTime > limit;
}

}  // namespace resources
