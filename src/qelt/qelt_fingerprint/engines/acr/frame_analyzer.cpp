/*
 * Derives three features from one weighted power spectrum: its magnitudes go into a history that
 * yields the flux and the entropy, and its inverse transform gives the autocorrelation in which
 * the pitch is sought. The history and the ring of fluxes carry over between calls, so an analyzer
 * belongs to one stream and takes its frames in order.
 */
#include "qelt/qelt_fingerprint/engines/acr/frame_analyzer.h"

#include "platform/ipp.h"
#include "qelt/qelt_fingerprint/engines/acr/entropy.h"

namespace zpsdk::acr {
namespace {

constexpr double kEntropyFromHz = 80;
constexpr double kEntropyToHz = 1500;

std::size_t binOf(double hertz, const Framing& framing) {
    return nearest(hertz * framing.frameSize / framing.sampleRate);
}

}  // namespace

FrameAnalyzer::FrameAnalyzer(const RateProfile& profile)
    : framing_(profile.framing),
      weighting_(acr_weighting_create(framing_.sampleRate)),
      fft_(framing_.frameSize),
      history_(framing_.frameSize / 2, profile.fluxSamples / framing_.frameSize),
      fluxes_(acr_ring_create(framing_.recentFrames())),
      power_(framing_.frameSize),
      lowBins_(binOf(kEntropyToHz, framing_) - 1),
      entropyBins_(binOf(kEntropyToHz, framing_) - binOf(kEntropyFromHz, framing_)) {}

FrameFeatures FrameAnalyzer::analyze(std::span<const float> spectrum) {
    platform::ippsCopy_32f(spectrum, power_);
    acr_power_spectrum(power_);
    acr_weighting_apply(weighting_, power_);

    // Has to come before autocorrelate, which overwrites power_.
    const std::span<const float> magnitudes = acr_history_store(history_, power_);
    acr_ring_push(fluxes_, acr_history_flux(history_));
    return {.pitch = findPitch(autocorrelate(power_), framing_),
            .entropy = entropyOf(magnitudes),
            .fluxSpread = acr_ring_spread(fluxes_)};
}

// In place. A power spectrum is real, so its copy in the imaginary half has to go.
std::span<const float> FrameAnalyzer::autocorrelate(std::span<float> power) {
    // Of 1024 values, 0 to 512 are the real parts and stay, and 513 to 1023 are cleared.
    platform::ippsZero_32f(power.subspan(power.size() / 2 + 1));
    acr_fft_inverse(fft_, power);
    // An autocorrelation is largest at lag 0, so that value becomes 1 and the others are relative
    // to it. Silence stays all zeros.
    acr_normalize_peak(power);
    return power;
}

float FrameAnalyzer::entropyOf(std::span<const float> magnitudes) {
    // Bin 0, the constant part, is skipped. The copy is needed because the steps below change the
    // values.
    platform::ippsCopy_32f(magnitudes.subspan(1, lowBins_.size()), lowBins_);
    acr_normalize_peak(lowBins_);
    // With 1024 samples at 8000 Hz the limits are bins 10 and 192: lowBins_ holds bins 1 to 191,
    // and its last 182 are bins 10 to 191.
    return acr_entropy(std::span(lowBins_).last(entropyBins_));
}

}  // namespace zpsdk::acr
