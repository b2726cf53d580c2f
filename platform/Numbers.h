#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace platform {

// A real as a 64-bit integer, truncated toward zero as a C cast would, but
// defined for every real: NaN is 0, and reals at or beyond ±2^63 (the first
// doubles outside the range) are the range's ends.
inline std::int64_t truncatedToInt64(double real)
{
    constexpr double kTwoTo63 = 9223372036854775808.0;
    if (std::isnan(real))
        return 0;
    if (real >= kTwoTo63)
        return std::numeric_limits<std::int64_t>::max();
    if (real <= -kTwoTo63)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(real);
}

} // namespace platform
