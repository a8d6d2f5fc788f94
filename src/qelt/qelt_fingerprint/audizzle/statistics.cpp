/*
 * Reduces float arrays to single figures and picks peaks. Sums, dot products and the arithmetic
 * mean go to IPP, while the rest are plain loops. The correlation relies on mean(), and the search
 * for a single peak on max(), to refuse empty input.
 */
#include "qelt/qelt_fingerprint/audizzle/statistics.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "platform/elementary.h"
#include "platform/ipp.h"
#include "qelt/qelt_fingerprint/audizzle/exceptions.h"

namespace audizzle {
namespace {

constexpr float kLogarithmOfZero = -4.81648F;

}  // namespace

float sum(const float* x, std::size_t n) {
    return platform::ippsSum_32f({x, n});
}

float dotProduct(const float* a, const float* b, std::size_t n) {
    return platform::ippsDotProd_32f({a, n}, {b, n});
}

float powerSum(const float* x, std::size_t n, float exponent) {
    float total = 0;
    for (const float value : std::span(x, n)) {
        total += exponent == 2 ? value * value : platform::pow(value, exponent);
    }
    return total;
}

float mean(const float* x, std::size_t n) {
    if (n == 0) {
        throw InvalidArgument("Must have atleast one samples to call mean()");
    }
    return platform::ippsMean_32f({x, n});
}

float geometricMean(const float* x, std::size_t n) {
    if (n == 0) {
        throw InvalidArgument("Must have atleast one samples to call geometricMean");
    }
    float total = 0;
    for (const float value : std::span(x, n)) {
        // The logarithm of 0 is minus infinity and would pull the whole mean to 0. With the
        // substitute, {0, 1} gives exp(-4.81648 / 2), about 0.09.
        total += value == 0 ? kLogarithmOfZero : platform::log(value);
    }
    return platform::exp(total / static_cast<float>(n));
}

float max(const float* x, std::size_t n, std::size_t& index) {
    if (n == 0) {
        throw InvalidArgument("Must have atleast one samples to call max()");
    }
    index = static_cast<std::size_t>(std::max_element(x, x + n) - x);
    return x[index];
}

float max(const float* x, std::size_t n) {
    std::size_t index = 0;
    return max(x, n, index);
}

float correlationCoefficient(const float* a, const float* b, std::size_t n) {
    const float meanA = mean(a, n);
    const float meanB = mean(b, n);
    float products = 0;
    float squaresA = 0;
    float squaresB = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const float deviationA = a[i] - meanA;
        const float deviationB = b[i] - meanB;
        products += deviationA * deviationB;
        squaresA += deviationA * deviationA;
        squaresB += deviationB * deviationB;
    }
    // Two separate roots, since the product of the two sums could overflow or underflow single
    // precision where the roots do not.
    return products / (std::sqrt(squaresA) * std::sqrt(squaresB));
}

float zeroCrossings(const float* x, std::size_t n) {
    // Counted in whole halves, so the tally is exact. {0, 1, -1} gives 1 + 2 halves, or 1.5, and
    // {1, 0, -1} gives 0.5, as the step onto 0 counts nothing.
    std::size_t halves = 0;
    for (std::size_t i = 1; i < n; ++i) {
        const float before = x[i - 1];
        const float now = x[i];
        if ((before < 0 && now > 0) || (before > 0 && now < 0)) {
            halves += 2;
        } else if (before == 0 && now != 0) {
            halves += 1;
        }
    }
    return 0.5F * static_cast<float>(halves);
}

std::size_t findPeaks(std::size_t maxPeaks, const float* x, std::size_t n, std::size_t* indices) {
    // Here an empty array throws from max(), while for any other maxPeaks fewer than two samples
    // give 0 peaks.
    if (maxPeaks == 1) {
        max(x, n, indices[0]);
        return 1;
    }
    if (maxPeaks == 0 || n < 2) {
        return 0;
    }
    std::size_t held = 0;
    // Fills the free places first, then replaces the lowest held peak if the new one is higher; on
    // a tie the one already held stays. With maxPeaks 2, the peaks 5, 7, 6 of {1, 5, 2, 7, 3, 6,
    // 0} end as indices {5, 3}.
    const auto offer = [&](std::size_t peak) {
        if (held < maxPeaks) {
            indices[held++] = peak;
            return;
        }
        std::size_t& smallest =
            *std::ranges::min_element(indices, indices + held, {}, [x](auto i) { return x[i]; });
        if (x[peak] > x[smallest]) {
            smallest = peak;
        }
    };
    // An end has one neighbour to beat. Both ends are offered before the inner peaks, so they win
    // ties against them.
    if (x[0] > x[1]) {
        offer(0);
    }
    if (x[n - 1] > x[n - 2]) {
        offer(n - 1);
    }
    for (std::size_t i = 1; i + 1 < n; ++i) {
        // Strict on both sides, so the plateau in {1, 3, 3, 1} is no peak.
        if (x[i] > x[i - 1] && x[i] > x[i + 1]) {
            offer(i);
        }
    }
    return held;
}

}  // namespace audizzle
