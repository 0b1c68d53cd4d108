#pragma once
// IntRange: an inclusive integer range for number inputs. A range whose max is below its min
// logs "Invalid Range{0} ~ {1}" and becomes 0 ~ 0.
#include <cstdint>

namespace program {

class IntRange {
public:
    IntRange(int32_t min, int32_t max);
    int32_t Min() const { return _min; }
    int32_t Max() const { return _max; }
    bool IsValueInRange(int64_t value) const { return _min <= value && value <= _max; }

private:
    int32_t _min = 0;
    int32_t _max = 0;
};

}  // namespace program
