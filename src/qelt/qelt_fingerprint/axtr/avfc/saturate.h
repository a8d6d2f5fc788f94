// Conversion to an integer that is defined for every value.
#pragma once

#include <cmath>
#include <concepts>
#include <limits>

namespace avfc {

// Truncates toward zero. A value out of range gives the nearest end, and NaN gives 0.
template <std::integral Integer>
Integer saturate(double value) {
    using Limits = std::numeric_limits<Integer>;
    if (value <= static_cast<double>(Limits::min())) {
        return Limits::min();
    }
    if (value >= static_cast<double>(Limits::max())) {
        return Limits::max();
    }
    return std::isnan(value) ? 0 : static_cast<Integer>(value);
}

}  // namespace avfc
