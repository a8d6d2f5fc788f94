// The filters that smooth curves and histograms.
//
// A signal has at most kSpanHops values, and its output as many. A width is at most
// kMaxSmoothingWidth.
#pragma once

#include <cstddef>
#include <span>

#include "qelt/qelt_fingerprint/engines/tvr5/statistics.h"

namespace zpsdk::tvr5 {

constexpr std::size_t kMaxSmoothingWidth = 38;

// A causal filter that starts from rest.
void tvr5_fir(Values taps, Values signal, std::span<float> out);

// A centred triangle of 2 * width - 1 taps that sum to 1. The signal, which has at least `width`
// values, is continued at both ends by odd reflection.
void tvr5_smooth(Values signal, std::size_t width, std::span<float> out);

// Runs symmetric taps forwards and then backwards, so without delay. The ends are as above.
SpanValues tvr5_onset_smooth(const SpanValues& signal, Values taps);

// The mean of the `width` values from width / 2 before each one, with zeros beyond the ends.
void movingMean(Values signal, std::size_t width, std::span<float> out);

}  // namespace zpsdk::tvr5
