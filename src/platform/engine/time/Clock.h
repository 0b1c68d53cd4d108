#pragma once
// The app's clock. Three times since start, in seconds:
//   time          scaled game time (advances by dt * timeScale each frame);
//   unscaledTime  frame time not affected by timeScale;
//   realtime      wall time since start. The hand-driven loop advances it by the frame's dt, so
//                 tests of real-time rules (the 8 s connection check) are exact; the real-time
//                 driver sets it from the system clock.
// Values change only at the start of a frame, on the frame-loop thread; `realtime` may be read
// from any thread.
#include <atomic>
#include <cstdint>

namespace engine {

struct Clock {
    double time = 0;
    double unscaledTime = 0;
    std::atomic<double> realtime{0};
    double deltaTime = 0;
    double unscaledDeltaTime = 0;
    double timeScale = 1;
    double fixedDeltaTime = 0.02;  // seconds between physics steps
    double fixedTime = 0;
    double maximumDeltaTime = 1.0 / 3.0;  // scaled dt is clamped to this
    int64_t frameCount = 0;
};

// Static read access to the main loop's clock.
class Time {
public:
    static double time();
    static double unscaledTime();
    static double realtimeSinceStartup();
    static double deltaTime();
    static double unscaledDeltaTime();
    static double fixedDeltaTime();
    static double fixedTime();
    static double timeScale();
    static void SetTimeScale(double scale);
    static int64_t frameCount();
};

// Tolerance for "at or after" comparisons of accumulated float times (0.02 * 3 vs 0.06).
inline constexpr double TIME_EPSILON = 1e-7;

}  // namespace engine
