// Finding the peaks of a curve or a histogram of 1 to kSpanHops values.
//
// A value is a candidate if it exceeds both a floor and the moving mean of `width` values around it
// (two at least). Each run of candidates gives one peak: its largest value, the first if they tie.
#pragma once

#include <cstddef>

#include "qelt/qelt_fingerprint/engines/tvr5/statistics.h"

namespace zpsdk::tvr5 {

struct Peak {
    float value;
    std::size_t index;
};

using PeakList = BoundedList<Peak, kSpanHops / 2>;

// A floor of 0, given or computed, stands for the minimum of the signal.
constexpr float kLowestFloor = 0;

// In rising order of index, and never empty: with fewer than two runs, the one peak is the maximum
// of the whole signal.
PeakList tvr5_peak_analysis(Values signal, std::size_t width, float floor);

struct HistogramPeaks {
    std::size_t count = 0;
    Peak best{};
    Peak second{};
};

// The floor is the minimum, and a lone candidate is no peak.
HistogramPeaks tvr5_find_histogram_peaks(Values histogram, std::size_t width);

}  // namespace zpsdk::tvr5
