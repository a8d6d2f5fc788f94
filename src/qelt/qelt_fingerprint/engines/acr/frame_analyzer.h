// Measures what the class of a frame rests on: its pitch, its flatness and how restless it is.
#pragma once

#include <cstddef>
#include <span>

#include "qelt/qelt_fingerprint/engines/acr/pitch.h"
#include "qelt/qelt_fingerprint/engines/acr/spectral_history.h"
#include "qelt/qelt_fingerprint/engines/acr/spectrum.h"
#include "qelt/qelt_fingerprint/engines/acr/weighting.h"

namespace zpsdk::acr {

struct FrameFeatures {
    Pitch pitch;
    float entropy = 0;     // from 80 to 1500 Hz
    float fluxSpread = 0;  // over the last three seconds
};

class FrameAnalyzer {
public:
    explicit FrameAnalyzer(const RateProfile& profile);

    // Takes the next frame's spectrum, as SpectrumAnalyzer gives it.
    FrameFeatures analyze(std::span<const float> spectrum);

private:
    std::span<const float> autocorrelate(std::span<float> power);
    float entropyOf(std::span<const float> magnitudes);

    Framing framing_;
    AcrWeighting weighting_;
    AcrFft fft_;
    SpectralHistory history_;
    AcrRing fluxes_;
    HostVector<float> power_;

    // Bins 1 and up, as far as the entropy looks. Those below its band only help to set the scale.
    HostVector<float> lowBins_;
    std::size_t entropyBins_;
};

}  // namespace zpsdk::acr
