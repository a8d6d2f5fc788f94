// The resampler's low-pass filters. Their taps are at `up` times the input rate, and the zeros
// before them set the delay. Both functions throw std::bad_alloc.
#pragma once

#include <vector>

#include "qelt/qelt_fingerprint/engines/tessimo/ratio.h"

namespace zpsdk::tessimo {

// A sinc under a Hamming window, in a whole number of taps for each phase.
std::vector<float> tessimo_design_lowpass(Ratio ratio);

// A sinc under a Kaiser window for 2:1 and 4:1, and the above for every other ratio.
std::vector<float> lowpassFor(Ratio ratio);

}  // namespace zpsdk::tessimo
