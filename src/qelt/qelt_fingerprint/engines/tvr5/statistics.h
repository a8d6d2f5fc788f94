// Summaries of a list of values. Sums run from left to right in single precision: the order is part
// of the result.
#pragma once

#include <numeric>
#include <span>

#include "qelt/qelt_fingerprint/engines/tvr5/bounded_list.h"
#include "qelt/qelt_fingerprint/engines/tvr5/history.h"

namespace zpsdk::tvr5 {

using Values = std::span<const float>;

// Some of the values of a span.
using ValueList = BoundedList<float, kSpanHops>;

inline float tvr5_sum(Values values) {
    return std::accumulate(values.begin(), values.end(), 0.0F);
}

// The mean and the median of no values are 0. The median takes at most kSpanHops.
inline float tvr5_mean(Values values) {
    return values.empty() ? 0 : tvr5_sum(values) / static_cast<float>(values.size());
}

float tvr5_median(Values values);

// These divide by one less than the count, and are 0 for fewer than two values.
float tvr5_variance(Values values);
float tvr5_std(Values values);

// The share of the positive values that are exactly 1, or 0 if there are none.
float tvr5_share_of_ones(Values values);

// The cosine of the angle between two lists of one length. No mean is removed.
float tvr5_correlation(Values a, Values b);

// From each value to the one `distance` places on.
ValueList tvr5_diff(Values values, std::size_t distance);

// The values at whose index `gate` is positive.
ValueList wherePositive(Values gate, Values values);

}  // namespace zpsdk::tvr5
