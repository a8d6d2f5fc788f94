/*
 * Turns the band powers of a hop into four smoothed loudness levels and marks where one jumps.
 * loudnessOf condenses neighbouring spectral bands, smoothed blends the result with the level
 * before it, and follow compares that with the last two levels. Those levels live in the object,
 * so hops must come in order and each stream needs its own follower.
 */
#include "qelt/qelt_fingerprint/engines/tvr5/loudness.h"

#include <algorithm>

#include "qelt/qelt_fingerprint/engines/tvr5/scalar_math.h"

namespace zpsdk::tvr5 {
namespace {

// The sensitivity of the ear.
constexpr BandPowers kBandWeights{0.042546F, 0.07215F,  0.107613F, 0.147302F, 0.189821F, 0.234097F,
                                  0.279399F, 0.325361F, 0.372047F, 0.420082F, 0.470936F, 0.527449F,
                                  0.594806F, 0.682302F, 0.80649F,  0.996269F, 1.298296F, 1.768637F,
                                  2.39887F,  2.922502F, 2.809446F, 2.011049F, 1.204097F, 0.758901F};

constexpr float kLoudnessExponent = 0.38121F;

// An onset is a level that is more than this many times the lowest of the last three.
constexpr PerBand<float> kOnsetRatios{1.3117F, 1.5124F, 1.3157F, 1.5772F};

float loudnessOf(const BandPowers& powers, std::size_t band) {
    constexpr std::size_t kWidth = kSpectralBands / kLoudnessBands;
    float sum = 0;
    for (std::size_t b = band * kWidth; b < (band + 1) * kWidth; ++b) {
        // Adding 1 gives silence a loudness above 0, so that a faint sound after it is no huge
        // jump.
        sum += raised((powers[b] + 1) * kBandWeights[b], kLoudnessExponent);
    }
    return sum / kWidth;
}

// A fast attack and a slow release.
float smoothed(float loudness, float previous) {
    return loudness > previous ? 0.009498161F * previous + 0.9905018F * loudness
                               : 0.8518777F * previous + 0.1481223F * loudness;
}

}  // namespace

Loudness LoudnessFollower::follow(const BandPowers& powers) {
    Loudness loudness{};
    for (std::size_t g = 0; g < kLoudnessBands; ++g) {
        Band& band = bands_[g];
        const float level = smoothed(loudnessOf(powers, g), band.previous);
        // With both earlier levels set to the first one, the ratio is about 1 and the start of the
        // stream is no onset.
        if (!started_) {
            band.previous = band.beforePrevious = level;
        }
        // Looking back two hops catches a rise spread over both: in band 0, levels of 1, 1.2 and
        // 1.4 give ratios of 1.2 and 1.4, and just the second exceeds 1.3117.
        const float lowest = std::min({level, band.previous, band.beforePrevious});
        const bool rising = level / (lowest + kEpsilon) > kOnsetRatios[g];
        loudness.levels[g] = level;
        loudness.onsets[g] = rising && !band.rising;
        band = {.previous = level, .beforePrevious = band.previous, .rising = rising};
    }
    started_ = true;
    return loudness;
}

}  // namespace zpsdk::tvr5
