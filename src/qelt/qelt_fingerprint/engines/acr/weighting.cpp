/*
 * Samples the power response of a filter section at the bins of an FFT, and multiplies power
 * spectra by it. The sample rate fixes the number of weights, and a spectrum has to be of that
 * same length to be weighted.
 */
#include "qelt/qelt_fingerprint/engines/acr/weighting.h"

#include <complex>
#include <numbers>

#include "platform/elementary.h"
#include "platform/float_mode.h"
#include "platform/ipp.h"
#include "qelt/qelt_fingerprint/engines/acr/prefilter.h"

namespace zpsdk::acr {
namespace {

std::size_t lengthAt(std::uint32_t sampleRate) {
    switch (sampleRate) {
        case 8000: return 512;
        case 44100: return 2048;
        default: return 0;
    }
}

// Evaluates both polynomials of the section at a delay of one sample, a point on the unit circle.
// The leading coefficient of the denominator counts as 1.
float powerResponse(const FilterSection& section, double cyclesPerSample) {
    const double angle = -2 * std::numbers::pi * cyclesPerSample;
    const std::complex<double> delay(platform::cos(angle), platform::sin(angle));
    const auto squaredMagnitude = [delay](double c0, double c1, double c2) {
        return std::norm(c0 + (c1 + c2 * delay) * delay);
    };
    return static_cast<float>(squaredMagnitude(section.b0, section.b1, section.b2) /
                              squaredMagnitude(1, section.a1, section.a2));
}

}  // namespace

AcrWeighting acr_weighting_create(std::uint32_t sampleRate) {
    const std::size_t length = lengthAt(sampleRate);
    AcrWeighting weighting{HostVector<float>(length)};

    const platform::FloatModeGuard floatMode;
    // Copied, since the filter that holds it is gone after this statement.
    const FilterSection section = acr_prefilter_create(sampleRate).sections.back();
    for (std::size_t k = 0; k < length; ++k) {
        // The upper half repeats the lower, which is filled by then: at length 512, k = 500 copies
        // weight 12.
        weighting.weights[k] =
            k <= length / 2
                ? powerResponse(section, static_cast<double>(k) / static_cast<double>(length))
                : weighting.weights[length - k];
    }
    return weighting;
}

void acr_weighting_apply(const AcrWeighting& weighting, std::span<float> power) {
    if (power.size() == weighting.weights.size()) {
        platform::ippsMul_32f_I(weighting.weights, power);
    }
}

}  // namespace zpsdk::acr
