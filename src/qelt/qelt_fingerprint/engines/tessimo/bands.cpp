/*
 * Maps frequencies in Hz to DCT bins, and works on the ranges of bins between them. The lift runs
 * over the spectrum in place, so it has to come before the measuring for the levels to include it.
 */
#include "qelt/qelt_fingerprint/engines/tessimo/bands.h"

#include <array>
#include <cmath>
#include <cstddef>

namespace zpsdk::tessimo {
namespace {

// A nominal gain of 1.943 becomes 1 + 0.675 * 0.943, or about 1.637.
struct TiltPoint {
    // Only a part of the nominal lift is applied.
    [[nodiscard]] float gain() const { return 1 + 0.675F * (nominalGain - 1); }

    float hertz;
    float nominalGain;
};

constexpr std::array<TiltPoint, 10> kTilt{{
    {2320, 1},
    {2380, 1.016F},
    {2420, 1.04F},
    {2460, 1.086F},
    {2500, 1.135F},
    {2540, 1.175F},
    {2580, 1.111F},
    {2620, 1.437F},
    {2660, 1.705F},
    {2700, 1.943F},
}};

// Rounds down: with bins of 0.168 Hz, 2320 Hz falls in bin 13790.
std::size_t binOf(float hertz, float binWidthHz) {
    return static_cast<std::size_t>(hertz / binWidthHz);
}

// The gain would reach `to` at the bin after the last.
void applyRamp(float from, float to, std::span<float> bins) {
    const auto count = static_cast<int>(bins.size());
    for (int j = 0; j < count; ++j) {
        // Going from 1 to 2 over four bins gives 1, 1.25, 1.5 and 1.75. The next ramp starts at 2,
        // so no bin is lifted twice.
        bins[j] *= from + static_cast<float>(j) * (to - from) / static_cast<float>(count);
    }
}

BandLevel levelOf(std::span<const float> bins) {
    float energy = 0;
    for (const float bin : bins) {
        energy += bin * bin;
    }
    return {.energy = energy, .rms = std::sqrt(energy / static_cast<float>(bins.size()))};
}

}  // namespace

void liftTopBands(std::span<float> spectrum, float binWidthHz) {
    for (std::size_t i = 0; i + 1 < kTilt.size(); ++i) {
        const std::size_t first = binOf(kTilt[i].hertz, binWidthHz);
        const std::size_t end = binOf(kTilt[i + 1].hertz, binWidthHz);
        // A ramp that would run past the spectrum is left out as a whole. Bins above the last
        // point keep their level.
        if (end <= spectrum.size()) {
            applyRamp(kTilt[i].gain(), kTilt[i + 1].gain(), spectrum.subspan(first, end - first));
        }
    }
}

TessimoFrameRecord measureBands(std::span<const float> spectrum, float binWidthHz,
                                std::span<const float> bandList) {
    TessimoFrameRecord levels(bandList.size() / 2);
    for (std::size_t band = 0; band < levels.size(); ++band) {
        const std::size_t first = binOf(bandList[2 * band], binWidthHz);
        const std::size_t last = binOf(bandList[2 * band + 1], binWidthHz);
        // Both edges are included, so a band has at least one bin and the mean never divides by
        // zero. Neighbours with a common edge both count its bin.
        levels[band] = levelOf(spectrum.subspan(first, last - first + 1));
    }
    return levels;
}

}  // namespace zpsdk::tessimo
