/*
 * Folds the spectral peaks of each hop into 12 pitch classes, after correcting for the tuning
 * learnt from the partials so far. Each chroma first goes into a running sum and several averages,
 * and then the hop's intervals, correlations, keys and centroid are worked out and pushed to the
 * history. The fill step turns a span of that history into means, variances and a few single
 * values. Hops have to arrive in order, as the tuning and the averages carry over.
 */
#include "qelt/qelt_fingerprint/engines/tvr5/chroma.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "platform/elementary.h"
#include "qelt/qelt_fingerprint/engines/tvr5/scalar_math.h"
#include "qelt/qelt_fingerprint/engines/tvr5/statistics.h"

namespace zpsdk::tvr5 {
namespace {

// In semitones.
constexpr std::array<std::size_t, 5> kDissonantIntervals{1, 2, 6, 10, 11};
// Together with the lists on either side, this puts each of the 12 intervals in exactly one group.
// An interval and its inversion, such as 3 and 9, stay together.
constexpr std::array<std::size_t, 4> kThirdsAndSixths{3, 4, 8, 9};
constexpr std::array<std::size_t, 3> kPerfectIntervals{0, 5, 7};

// The weight of a new hop in an average that forgets nine tenths within `seconds`.
float averagingWeight(double seconds) {
    // 15 s is about 1292 hops, so its weight is 1 - 0.1^(1/1292), or about 0.0018.
    return static_cast<float>(1 - platform::pow(0.1, kHopSamples / (seconds * kAnalysisRate)));
}

// A semitone turns the angle by 210 degrees, so a fifth, 7 semitones, turns it by 1470, which is
// 30 beyond four full turns. Classes a fifth apart are thus neighbours.
double angleOnCircleOfFifths(double pitchClass) {
    return 7 * std::numbers::pi * (pitchClass + 1) / 6;
}

// The sine of a multiple of pi comes out near 0, and the centroid of a flat chroma should be 0.
double withExactZeros(double sine) {
    return std::abs(sine) < 1e-9 ? 0 : sine;
}

struct Tables {
    // Has to stay ahead of positionWeights, whose initialiser reads it: members are set in the
    // order of declaration.
    float slowWeight = averagingWeight(15);
    float mediumWeight = averagingWeight(7.5);
    float longWeight = averagingWeight(30);

    // These go by the position in the ring, so they start again from the top on every lap.
    std::array<float, kHistoryHops> positionWeights = tabulate<kHistoryHops>(
        [this](double position) { return platform::pow(1.0 - slowWeight, position + 1); });

    Chroma fifthsX = tabulate<kPitchClasses>(
        [](double k) { return withExactZeros(-platform::cos(angleOnCircleOfFifths(k))); });
    Chroma fifthsY = tabulate<kPitchClasses>(
        [](double k) { return withExactZeros(platform::sin(angleOnCircleOfFifths(k))); });
};

const Tables& tables() {
    static const Tables kTables;
    return kTables;
}

float semitonesFromA440(float hertz) {
    constexpr float kLogOfSemitone = 0.0577622652053833F;
    return naturalLog(hertz / 440) / kLogOfSemitone;
}

// Only the fraction of a semitone counts: 0.25 sharp gives 90 degrees and 0.25 flat gives 270.
// Summing vectors lets places just under and just over a semitone, such as 0.98 and 0.02, average
// to 0 and not to 0.5.
void addToTuning(float semitones, Tuning& tuning) {
    const double angle = kTwoPi * (semitones - std::floor(semitones));
    tuning.cosines += static_cast<float>(platform::cos(angle));
    tuning.sines += static_cast<float>(platform::sin(angle));
}

// In semitones, from -0.5 to 0.5.
float offsetOf(const Tuning& tuning) {
    return static_cast<float>(platform::atan2(double{tuning.sines}, double{tuning.cosines}) /
                              kTwoPi);
}

std::size_t pitchClassOf(float semitones) {
    constexpr int kOctave = kPitchClasses;
    // The remainder of a negative number is negative in C++, so -1 stays -1 until the octave is
    // added, and ends as 11.
    return static_cast<std::size_t>((nearestInteger(semitones) % kOctave + kOctave) % kOctave);
}

// The values are positive.
Chroma overMaximum(Chroma chroma) {
    const float maximum = std::ranges::max(chroma);
    for (float& value : chroma) {
        value /= maximum;
    }
    return chroma;
}

// Each pair is met from both ends, and interval 0 adds the square of each class. A flat chroma of
// ones gives 60 for five intervals, 48 for four and 36 for three.
template <std::size_t kCount>
float intervalContent(const Chroma& chroma, const std::array<std::size_t, kCount>& intervals) {
    float content = 0;
    for (std::size_t k = 0; k < kPitchClasses; ++k) {
        for (const std::size_t interval : intervals) {
            content += chroma[k] * chroma[(k + interval) % kPitchClasses];
        }
    }
    return content;
}

float pearsonCorrelation(const Chroma& x, const Chroma& y) {
    const float meanX = tvr5_mean(x);
    const float meanY = tvr5_mean(y);
    float products = 0;
    float squaresX = 0;
    float squaresY = 0;
    for (std::size_t k = 0; k < kPitchClasses; ++k) {
        products += (x[k] - meanX) * (y[k] - meanY);
        squaresX += (x[k] - meanX) * (x[k] - meanX);
        squaresY += (y[k] - meanY) * (y[k] - meanY);
    }
    const float variances = (squaresX / kPitchClasses) * (squaresY / kPitchClasses);
    // With kEpsilon, a flat chroma, which has no variance, gives 0 and not 0 / 0.
    return products / kPitchClasses / std::sqrt(variances + kEpsilon);
}

float centroidStrength(const Chroma& chroma) {
    const auto along = [&](const Chroma& axis) {
        return std::inner_product(chroma.begin(), chroma.end(), axis.begin(), 0.0F) / kPitchClasses;
    };
    const float x = along(tables().fifthsX);
    const float y = along(tables().fifthsY);
    return std::sqrt(x * x + y * y);
}

// total = weight * chroma + keep * total.
void blend(const Chroma& chroma, float weight, float keep, Chroma& total) {
    for (std::size_t k = 0; k < kPitchClasses; ++k) {
        total[k] = weight * chroma[k] + keep * total[k];
    }
}

void accumulate(const Chroma& chroma, ChromaState& state) {
    const Tables& table = tables();
    blend(chroma, 1, 1, state.sum);
    blend(chroma, table.slowWeight, 1 - table.slowWeight, state.slowAverage);
    blend(chroma, table.mediumWeight, 1 - table.mediumWeight, state.mediumAverage);
    blend(chroma, table.longWeight, 1 - table.longWeight, state.longAverage);
    blend(chroma, table.positionWeights[state.history.position()], 1, state.positionWeightedSum);
}

// The sums and averages take in this hop first, so the correlations compare it with averages it is
// already part of. These averages start from 0 and are small at first, but the correlation divides
// the scale out, save for kEpsilon.
void tvr5_chroma_series(const Chroma& chroma, ChromaState& state) {
    accumulate(chroma, state);
    const Chroma relative = overMaximum(chroma);
    state.history.push({
        .intervals = {intervalContent(relative, kDissonantIntervals),
                      intervalContent(relative, kThirdsAndSixths),
                      intervalContent(relative, kPerfectIntervals)},
        .spread = tvr5_std(relative) / tvr5_mean(relative),
        .sumToSlow = pearsonCorrelation(state.sum, state.slowAverage),
        .toMedium = pearsonCorrelation(chroma, state.mediumAverage),
        .toLong = pearsonCorrelation(chroma, state.longAverage),
        .keys = tvr5_estimate_key(state.sum, state.positionWeightedSum, state.slowAverage),
        .centroid = centroidStrength(overMaximum(state.sum)),
    });
}

}  // namespace

Chroma tvr5_chroma(const SpectralPeaks& partials, Tuning& tuning) {
    std::array<float, kSpectrumBins / 2> semitones;
    for (std::size_t i = 0; i < partials.size(); ++i) {
        semitones[i] = semitonesFromA440(partials[i].hertz);
        addToTuning(semitones[i], tuning);
    }

    // All partials of the hop have to be in the tuning before the first one gets its class. With
    // an offset of 0.3, a partial at 11.6 semitones goes to class 11, where rounding alone would
    // give 12, which is class 0.
    const float offset = offsetOf(tuning);
    Chroma chroma;
    chroma.fill(1);
    for (std::size_t i = 0; i < partials.size(); ++i) {
        // A partial with a magnitude under 1 would have a negative level, and adds nothing
        // instead.
        const float levelDb = std::max(20 * commonLog(partials[i].magnitude), 0.0F);
        chroma[pitchClassOf(semitones[i] - offset)] += levelDb;
    }
    return chroma;
}

void tvr5_chroma_update(const Spectrum& power, const Spectrum& differencePower,
                        ChromaState& state) {
    const SpectralPeaks partials = tvr5_mask_peaks(tvr5_find_peaks(power, differencePower));
    tvr5_chroma_series(tvr5_chroma(partials, state.tuning), state);
}

ChromaFeatures tvr5_chroma_fill(const ChromaState& state) {
    const History<ChromaHop>& history = state.history;
    const auto intervals = [&](std::size_t kind) {
        return history.span([kind](const ChromaHop& hop) { return hop.intervals[kind]; });
    };
    const auto mean = [&](auto series) { return tvr5_mean(history.span(series)); };
    const auto variance = [&](auto series) { return tvr5_variance(history.span(series)); };
    // The modes and key distances are those of the last hop in the span, and not means over it.
    const ChromaHop& last = history[kSpanHops - 1];
    return {
        .meanIntervals = {tvr5_mean(intervals(0)), tvr5_mean(intervals(1)),
                          tvr5_mean(intervals(2))},
        .meanSpread = mean(&ChromaHop::spread),
        .meanSumToSlow = mean(&ChromaHop::sumToSlow),
        .meanToMedium = mean(&ChromaHop::toMedium),
        .meanToLong = mean(&ChromaHop::toLong),
        .recentMode = last.keys.recent.mode,
        .recentKeyDistance = last.keys.recent.distance,
        .overallMode = last.keys.overall.mode,
        .overallKeyDistance = last.keys.overall.distance,
        .meanCentroid = mean(&ChromaHop::centroid),
        .varianceOfIntervals = {tvr5_variance(intervals(0)), tvr5_variance(intervals(1)),
                                tvr5_variance(intervals(2))},
        .varianceOfSpread = variance(&ChromaHop::spread),
        .varianceOfSumToSlow = variance(&ChromaHop::sumToSlow),
        .leastToMedium = std::ranges::min(history.span(&ChromaHop::toMedium)),
        .varianceOfToLong = variance(&ChromaHop::toLong),
        .varianceOfOverallMode =
            variance([](const ChromaHop& hop) { return hop.keys.overall.mode; }),
    };
}

}  // namespace zpsdk::tvr5
