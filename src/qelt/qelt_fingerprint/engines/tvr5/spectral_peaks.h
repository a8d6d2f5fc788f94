// The partials of one hop: the peaks of its spectrum that their neighbours don't mask.
#pragma once

#include "qelt/qelt_fingerprint/engines/tvr5/bounded_list.h"
#include "qelt/qelt_fingerprint/engines/tvr5/dimensions.h"

namespace zpsdk::tvr5 {

struct SpectralPeak {
    float hertz;  // above 0
    float magnitude;
};

using SpectralPeaks = BoundedList<SpectralPeak, kSpectrumBins / 2>;

// From the power spectra of a signal and of its first difference, in rising order of bins. The gain
// of the difference grows with frequency, so their ratio places a peak between the bins.
SpectralPeaks tvr5_find_peaks(const Spectrum& power, const Spectrum& differencePower);

// Keeps those of the lower half of the peaks that are as strong as the energy around them.
SpectralPeaks tvr5_mask_peaks(const SpectralPeaks& peaks);

}  // namespace zpsdk::tvr5
