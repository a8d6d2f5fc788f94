/*
 * Turns the spectra of one hop into a short list of partials. tvr5_find_peaks takes the local
 * maxima and refines their frequencies from the ratio of the two spectra, and tvr5_mask_peaks then
 * drops the weak ones. Masking relies on the rising order that the first step produces.
 */
#include "qelt/qelt_fingerprint/engines/tvr5/spectral_peaks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

#include "platform/elementary.h"
#include "qelt/qelt_fingerprint/engines/tvr5/scalar_math.h"

namespace zpsdk::tvr5 {
namespace {

// Masking works in bands of half an ERB, of which 60 lie below half the rate.
constexpr std::size_t kMaskingBands = 64;

// The magnitude of 1 - exp(-i * angle), the response of a first difference. It is 0 at bin 0,
// which is never a maximum and so never divides.
double differenceGain(double bin) {
    const double angle = kTwoPi * bin / kWindowSamples;
    const double real = 1 - platform::cos(angle);
    return std::sqrt(platform::sin(angle) * platform::sin(angle) + real * real);
}

float halfErbsOf(float hertz) {
    return 2 * (naturalLog(1 + 0.00437F * hertz) / 0.1079F);
}

// Numbers start at 1, so a band's energy is stored at its number less 1.
std::size_t bandNumber(float halfErbs) {
    return static_cast<std::size_t>(std::max(1, nearestInteger(halfErbs)));
}

// In music these are as good as random, so they are gathered without a branch.
std::span<const std::size_t> localMaxima(const Spectrum& values,
                                         std::array<std::size_t, kSpectrumBins / 2>& bins) {
    // The slot is written each time, but kept only if the count moves on. Two neighbours can't
    // both be maxima, so half as many slots as bins are enough.
    std::size_t count = 0;
    for (std::size_t k = 1; k + 1 < kSpectrumBins; ++k) {
        bins[count] = k;
        count += values[k] > std::max(values[k - 1], values[k + 1]) ? 1 : 0;
    }
    return std::span(bins).first(count);
}

}  // namespace

SpectralPeaks tvr5_find_peaks(const Spectrum& power, const Spectrum& differencePower) {
    static const auto kGains = tabulate<kSpectrumBins>(differenceGain);
    Spectrum magnitudes;
    std::ranges::transform(power, magnitudes.begin(), [](float value) { return std::sqrt(value); });

    SpectralPeaks peaks;
    std::array<std::size_t, kSpectrumBins / 2> bins;
    for (const std::size_t k : localMaxima(magnitudes, bins)) {
        const float ratio = std::sqrt(differencePower[k]) / (magnitudes[k] + kEpsilon);
        // The gain is nearly proportional to frequency over a bin or so: at k = 100, a ratio 0.5%
        // above the gain gives 100.5. Estimates a whole bin or more away are dropped, which also
        // keeps the frequency above 0.
        const float estimatedBin = static_cast<float>(k) * ratio / kGains[k];
        if (std::abs(double{estimatedBin} - static_cast<double>(k)) < 1) {
            peaks.push_back({estimatedBin * kAnalysisRate / kWindowSamples, magnitudes[k]});
        }
    }
    return peaks;
}

SpectralPeaks tvr5_mask_peaks(const SpectralPeaks& peaks) {
    const std::size_t count = (peaks.size() + 1) / 2;
    std::array<float, kSpectrumBins / 2> halfErbs;
    std::array<float, kMaskingBands> energies{};
    float highest = 0;
    for (std::size_t i = 0; i < count; ++i) {
        halfErbs[i] = halfErbsOf(peaks[i].hertz);
        energies[bandNumber(halfErbs[i]) - 1] += peaks[i].magnitude * peaks[i].magnitude;
        highest = std::max(highest, halfErbs[i]);
    }

    const auto bands = static_cast<std::size_t>(std::ceil(highest));
    for (std::size_t band = 0; band + 1 < bands; ++band) {
        // Working upwards in place, this still reads the next band before it is changed.
        energies[band] = (energies[band] + energies[band + 1]) / 2;
    }

    SpectralPeaks survivors;
    for (std::size_t i = 0; i < count; ++i) {
        // The missing "less 1" is made up for by the offset of 2. A peak in band 31 reads index
        // 29, the mean of bands 30 and 31.
        if (peaks[i].magnitude * peaks[i].magnitude >= energies[bandNumber(halfErbs[i] - 2)]) {
            survivors.push_back(peaks[i]);
        }
    }
    return survivors;
}

}  // namespace zpsdk::tvr5
