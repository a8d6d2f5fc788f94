// Finds the places where one piece of audio gives way to another: a dip or a rise in level, with
// another timbre after it than before.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "qelt/qelt_fingerprint/engines/acr/energy_detector.h"
#include "qelt/qelt_fingerprint/engines/acr/mixture.h"

namespace zpsdk::acr {

struct ContentParameters {
    EnergyParameters energy;
    float beforeSeconds;  // how much audio is compared, on either side of a gap
    float afterSeconds;
    float longestGapSeconds;  // from this length on a gap is a change, whatever follows it
    bool useModel;
    float relevance;  // see acr_gmm_adapt_means
    float threshold;  // on the score of a comparison
};

constexpr ContentParameters kContentChangeParameters{
    .energy = {.halfLifeSeconds = 5,
               .smoothingSeconds = 0.5F,
               .meanWeight = 0,
               .deviationWeight = 0.2F,
               .constantShift = 0.01F,
               .gapThreshold = 10,
               .gapEndThreshold = 0.5F,
               .riseThreshold = 100,
               .minGapSeconds = 0.1F,
               .maxGapSeconds = 30},
    .beforeSeconds = 6,
    .afterSeconds = 2,
    .longestGapSeconds = 3,
    .useModel = true,
    .relevance = 40,
    .threshold = 1.7F,
};

// Holds a gap back until enough audio has followed it, and lets it through if the timbre has
// changed. Gaps that come in the meantime are ignored. For kCdFraming only.
class TimbreCheck {
public:
    explicit TimbreCheck(const ContentParameters& parameters);

    // Takes every frame's spectrum, and what the energy detector said of that frame.
    Detection run(std::span<const float> spectrum, const Detection& gap);

private:
    Cepstrum& historyAt(std::int64_t frame);
    void copyHistory(std::int64_t firstFrame, std::int64_t lastFrame,
                     HostVector<Cepstrum>& segment);
    [[nodiscard]] float score() const;

    std::int64_t beforeFrames_;
    std::int64_t afterFrames_;
    std::int64_t longestGapFrames_;
    float relevance_;
    float threshold_;
    Mixture mixture_{kTrainedMixture};
    CepstrumAnalyzer analyzer_;

    HostVector<Cepstrum> history_;
    HostVector<Cepstrum> before_;  // these two never outgrow the room they start with
    HostVector<Cepstrum> after_;
    std::optional<Detection> pending_;
};

struct AcrContentDetector {
    AcrEnergyDetector energy;
    HostPtr<TimbreCheck> timbre;  // without one, every gap and rise counts as a change
};

// The model knows 44100 Hz only, so no other rate gets a timbre check.
AcrContentDetector acr_content_detector_create(const Framing& framing,
                                               const ContentParameters& parameters);

// Takes the next frame: its pre-filtered samples, and the spectrum of its unfiltered ones.
Detection acr_content_detector_run(AcrContentDetector& detector, std::span<const float> samples,
                                   std::span<const float> spectrum);

}  // namespace zpsdk::acr
