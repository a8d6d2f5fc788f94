// Gives each frame a class, and keeps the last three seconds of them.
#pragma once

#include <span>

#include "qelt/qelt_fingerprint/engines/acr/frame_analyzer.h"
#include "qelt/qelt_fingerprint/engines/acr/result.h"
#include "qelt/qelt_fingerprint/engines/acr/silence_tracker.h"
#include "qelt/qelt_fingerprint/engines/acr/stream_class.h"

namespace zpsdk::acr {

class FrameClassifier {
public:
    explicit FrameClassifier(const RateProfile& profile);

    // Takes the next frame: its newer half after the pre-filter, and its unfiltered spectrum.
    FrameSummary classify(std::span<const float> hop, std::span<const float> spectrum);

    [[nodiscard]] AudioClass newestClass() const;
    [[nodiscard]] ClassRatios ratios() const;
    [[nodiscard]] float quietShare() const { return acr_ring_mean(quietFlags_); }
    [[nodiscard]] float quietRunSeconds() const { return silence_.quietRunSeconds(); }

private:
    AudioClass decide(const FrameFeatures& features, float energy, bool quiet);

    FrameAnalyzer analyzer_;
    SilenceTracker silence_;
    PitchTracker pitch_;
    AcrRing quietFlags_;
    AcrRing classes_;  // a float holds each of the codes exactly
};

}  // namespace zpsdk::acr
