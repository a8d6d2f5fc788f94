/*
 * Computes the summaries and selections that the features are built from, without keeping any
 * state. Lists are passed as spans, and those that come back are bounded by kSpanHops. Too few
 * values give 0 or an empty list, so callers needn't check for that first.
 */
#include "qelt/qelt_fingerprint/engines/tvr5/statistics.h"

#include <algorithm>
#include <cmath>

namespace zpsdk::tvr5 {

float tvr5_median(Values values) {
    if (values.empty()) {
        return 0;
    }
    // Sorts a copy, and only the part that was filled. For 1, 2, 4, 8 the result is 3.
    SpanValues sorted;
    std::sort(sorted.begin(), std::ranges::copy(values, sorted.begin()).out);
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

float tvr5_variance(Values values) {
    if (values.size() < 2) {
        return 0;
    }
    const float mean = tvr5_mean(values);
    float squares = 0;
    for (const float value : values) {
        squares += (value - mean) * (value - mean);
    }
    return squares / static_cast<float>(values.size() - 1);
}

float tvr5_std(Values values) {
    return std::sqrt(tvr5_variance(values));
}

// Zeros and negative values count on neither side: 1, 0.5, 0, 1 gives 2/3.
float tvr5_share_of_ones(Values values) {
    const auto positive = std::ranges::count_if(values, [](float value) { return value > 0; });
    const auto ones = std::ranges::count(values, 1.0F);
    return positive == 0 ? 0 : static_cast<float>(ones) / static_cast<float>(positive);
}

// `b` must be at least as long as `a`. The small term under the root makes silent lists give 0
// instead of dividing by 0, and draws very faint ones towards 0.
float tvr5_correlation(Values a, Values b) {
    constexpr float kLeastEnergy = 0.000001F;
    float products = 0;
    float energyA = 0;
    float energyB = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        products += a[i] * b[i];
        energyA += a[i] * a[i];
        energyB += b[i] * b[i];
    }
    return products / std::sqrt(energyA * energyB + kLeastEnergy);
}

// 3, 7, 12 at a distance of 2 gives the one step 9. A distance not below the count gives none.
ValueList tvr5_diff(Values values, std::size_t distance) {
    ValueList steps;
    for (std::size_t i = distance; i < values.size(); ++i) {
        steps.push_back(values[i] - values[i - distance]);
    }
    return steps;
}

// `values` must be at least as long as `gate`, and may be the same list.
ValueList wherePositive(Values gate, Values values) {
    ValueList chosen;
    for (std::size_t i = 0; i < gate.size(); ++i) {
        if (gate[i] > 0) {
            chosen.push_back(values[i]);
        }
    }
    return chosen;
}

}  // namespace zpsdk::tvr5
