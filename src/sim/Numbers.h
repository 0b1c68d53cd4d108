#pragma once
// Conversions of values that come from files and the network: never undefined, whatever the
// value (NaN gives 0; out-of-range values stop at the type's limits).
#include <cmath>
#include <limits>

namespace sim {

inline int ClampToInt(double v) {
    if (std::isnan(v)) return 0;
    if (v >= double(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (v <= double(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

inline int RoundToInt(double v) { return ClampToInt(std::round(v)); }

// A 32-bit float as the robot stores it; values beyond its range stop at ±max.
inline float ClampToFloat(double v) {
    if (std::isnan(v)) return 0.0f;
    constexpr double MAX = double(std::numeric_limits<float>::max());
    if (v > MAX) return std::numeric_limits<float>::max();
    if (v < -MAX) return -std::numeric_limits<float>::max();
    return static_cast<float>(v);
}

}  // namespace sim
