// Finds gaps and sudden rises in the level of a stream, with cumulative-sum tests on its smoothed
// log energy.
#pragma once

#include <cstdint>
#include <span>

#include "qelt/qelt_fingerprint/engines/acr/framing.h"
#include "qelt/qelt_fingerprint/engines/acr/ring.h"

namespace zpsdk::acr {

struct EnergyParameters {
    float halfLifeSeconds;  // of the level's running mean and deviation
    float smoothingSeconds;

    // The tests look for a shift of meanWeight x mean + deviationWeight x deviation +
    // constantShift.
    float meanWeight;
    float deviationWeight;
    float constantShift;

    // How much evidence each event needs.
    float gapThreshold;
    float gapEndThreshold;
    float riseThreshold;

    float minGapSeconds;  // a shorter gap is not reported
    float maxGapSeconds;  // a longer one is closed and reported
};

constexpr EnergyParameters kChannelChangeParameters{
    .halfLifeSeconds = 5,
    .smoothingSeconds = 0.5F,
    .meanWeight = 0.3F,
    .deviationWeight = 0.1F,
    .constantShift = 0.01F,
    .gapThreshold = 25,
    .gapEndThreshold = 0.5F,
    .riseThreshold = 200,
    .minGapSeconds = 0.75F,
    .maxGapSeconds = 30,
};

constexpr std::int64_t kNoFrame = -1;

// What a detector says after each frame. Frames count from its first, which is 0.
struct Detection {
    bool detected = false;
    std::int64_t frame = 0;
    std::int64_t startFrame = kNoFrame;
    std::int64_t endFrame = kNoFrame;
};

struct EnergyDetection : Detection {
    bool gapEnded = false;
    bool rose = false;
};

struct AcrEnergyDetector {
    struct Gap {
        bool open = false;
        std::int64_t startFrame = 0;

        // The test for its end keeps to the statistics of the moment at which it opened.
        float reference = 0;
        float slope = 0;
        float endEvidence = 0;
    };

    EnergyParameters parameters;
    std::int64_t minGapFrames = 0;
    std::int64_t maxGapFrames = 0;
    float forgetting = 0;  // per frame
    HostVector<float> smoothingWindow;
    AcrRing levels;

    std::int64_t frame = 0;
    float levelSum = 0;  // these three forget at the same pace
    float squareSum = 0;
    float weightSum = 0;
    float gapEvidence = 0;
    float riseEvidence = 0;
    bool rising = false;
    Gap gap;
};

AcrEnergyDetector acr_energy_detector_create(const Framing& framing,
                                             const EnergyParameters& parameters);

// Takes the next frame of pre-filtered samples.
EnergyDetection acr_energy_detector_run(AcrEnergyDetector& detector,
                                        std::span<const float> samples);

}  // namespace zpsdk::acr
