/*
 * Measures flatness as the entropy of the magnitudes' shares of their sum, divided by the most
 * that their number allows, then takes off a fixed amount if one or two clear peaks rise above the
 * rest. The peak test partly sorts the caller's values, so it comes after the entropy has been
 * summed.
 */
#include "qelt/qelt_fingerprint/engines/acr/entropy.h"

#include <algorithm>
#include <cmath>

#include "platform/elementary.h"
#include "platform/ipp.h"

namespace zpsdk::acr {
namespace {

constexpr float kLowestPeak = 0.9F;
constexpr float kLeastPeakLead = 0.4F;
constexpr float kPeakCorrection = 0.12F;

// A peak is several bins wide, so its lead is measured over the value of this rank, from 0.
constexpr std::size_t kRankBesideOnePeak = 4;
constexpr std::size_t kRankBesideTwoPeaks = 7;

std::size_t countPeaks(std::span<const float> values) {
    std::size_t peaks = 0;
    for (std::size_t i = 1; i + 1 < values.size(); ++i) {
        // Both comparisons are strict and the two end values are not tested, so a flat top or a
        // maximum at the edge is no peak.
        if (values[i] >= kLowestPeak && values[i] > values[i - 1] && values[i] > values[i + 1]) {
            ++peaks;
        }
    }
    return peaks;
}

bool peaksStandOut(std::span<float> values) {
    // Counted before the sort below, which destroys the order of the bins.
    const std::size_t peaks = countPeaks(values);
    // A largest value divided by itself is exactly 1, so after acr_normalize_peak this finds a
    // maximum in the first place.
    if (values.front() == 1 || (peaks != 1 && peaks != 2)) {
        return false;
    }
    // Rank 7 is the eighth value, hence the minimum of eight magnitudes. With one peak, a top of 1
    // and a fifth value of 0.5 give a lead of 0.5, which is enough.
    const std::size_t rank = peaks == 1 ? kRankBesideOnePeak : kRankBesideTwoPeaks;
    std::ranges::partial_sort(values, values.first(rank + 1).end(), acr_compare_descending);
    return values.front() - values[rank] >= kLeastPeakLead;
}

}  // namespace

void acr_normalize_peak(std::span<float> values) {
    float lowest = 0;
    float highest = 0;
    platform::ippsMinMax_32f(values, lowest, highest);
    if (const float peak = std::max(-lowest, highest); peak > 0) {
        for (float& value : values) {
            value /= peak;
        }
    }
}

float acr_entropy(std::span<float> magnitudes) {
    const float sum = platform::ippsSum_32f(magnitudes);
    if (sum == 0) {
        return 0;
    }
    float bits = 0;
    for (const float magnitude : magnitudes) {
        // The logarithm of 0 is infinite and would turn the sum into NaN.
        if (const float share = magnitude / sum; share > 0) {
            bits -= share * platform::log2(share);
        }
    }
    // Eight equal magnitudes give 3 bits, and 3 / log2(8) = 1.
    const float entropy = bits / platform::log2(static_cast<float>(magnitudes.size()));
    return peaksStandOut(magnitudes) ? entropy - kPeakCorrection : entropy;
}

}  // namespace zpsdk::acr
