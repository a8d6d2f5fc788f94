/*
 * Follows the tempo at three rates that share one TempoState. For each hop, tvr5_loudness_update
 * finds onsets, feeds them to the resonators and adds up the energy of their outputs. At the end
 * of a period, tvr5_tempo_period turns the energies of the periods held into a histogram over the
 * candidates. For a record, tvr5_tempo_fill reads two tempi from the latest histogram, updates the
 * longer memories and measures the onsets against the long-term beat.
 */
#include "qelt/qelt_fingerprint/engines/tvr5/tempo.h"

#include <algorithm>
#include <cmath>

#include "qelt/qelt_fingerprint/engines/tvr5/peaks.h"
#include "qelt/qelt_fingerprint/engines/tvr5/scalar_math.h"
#include "qelt/qelt_fingerprint/engines/tvr5/smoothing.h"

namespace zpsdk::tvr5 {
namespace {

constexpr PerBand<float> kHistogramWeights{0.4593F, 0.9697F, 0.9395F, 0.3924F};

// In candidates.
constexpr std::size_t kTrendWidth = 10;
constexpr std::size_t kPeakWidth = 8;
constexpr std::size_t kPeakReach = 2;

// Equal to kMaxSmoothingWidth, so a wider setting needs that limit raised too.
constexpr std::size_t kLongTermWidthBpm = 38;
// A vote falls to half its weight after about seven records.
constexpr float kLongTermDecayPerRecord = 0.90212F;

void tvr5_accumulate_energy(const ResonatorFrame& outputs, ResonatorFrame& energies) {
    for (std::size_t k = 0; k < kTempoCandidates; ++k) {
        for (std::size_t band = 0; band < kLoudnessBands; ++band) {
            energies[k][band] += outputs[k][band] * outputs[k][band];
        }
    }
}

PerCandidate<float> energiesOfBand(const TempoState& state, std::size_t band) {
    PerCandidate<float> sums{};
    for (const ResonatorFrame& period : state.energies) {
        for (std::size_t k = 0; k < kTempoCandidates; ++k) {
            sums[k] += period[k][band];
        }
    }
    return sums;
}

// Falls as the candidate rises, since later candidates have longer lags.
float bpmOf(std::size_t candidate) {
    return 60.0F * kAnalysisRate / static_cast<float>(kHopSamples * lagOf(candidate));
}

struct Tempo {
    float bpm = 0;
    float mass = 0;
};

// The centre of gravity of up to five candidates, which places the tempo between lags. The range
// is cut at the ends: a peak at index 1 covers 0 to 3. The mass is above 0, because the histogram
// has no negative values and a peak exceeds its minimum.
Tempo tempoAround(const Peak& peak, const PerCandidate<float>& histogram) {
    const std::size_t first = std::max(peak.index, kPeakReach) - kPeakReach;
    const std::size_t last = std::min(peak.index + kPeakReach, kTempoCandidates - 1);
    float moment = 0;
    float mass = 0;
    for (std::size_t k = first; k <= last; ++k) {
        moment += histogram[k] * bpmOf(k);
        mass += histogram[k];
    }
    return {moment / mass, mass};
}

// The dominant tempo is the one with the larger share, and a tie goes to the higher. A lone tempo
// is stored as dominant with a share of 1, beside another of 0.
void remember(const TempoPair& pair, RecentTempi& recent) {
    const bool lowerWins = pair.lowerShare > 0.5F;
    recent.dominantBpm[recent.next] = lowerWins ? pair.lowerBpm : pair.higherBpm;
    recent.otherBpm[recent.next] = lowerWins ? pair.higherBpm : pair.lowerBpm;
    recent.dominantShare[recent.next] = lowerWins ? pair.lowerShare : 1 - pair.lowerShare;
    recent.next = (recent.next + 1) % RecentTempi::kRecords;
}

// Leaves out the zeros that stand for a missing tempo, which would otherwise look like a wide
// spread.
float deviationOfPositive(Values values) {
    return tvr5_std(wherePositive(values, values));
}

TempoPair tvr5_tempo_pair(const PerCandidate<float>& histogram, RecentTempi& recent) {
    const HistogramPeaks peaks = tvr5_find_histogram_peaks(histogram, kPeakWidth);
    const Tempo best = peaks.count >= 1 ? tempoAround(peaks.best, histogram) : Tempo{};
    const Tempo second = peaks.count >= 2 ? tempoAround(peaks.second, histogram) : Tempo{};
    // With a single peak, the empty Tempo has 0 BPM and becomes the lower one, with a share of 0.
    const auto [lower, higher] = std::ranges::minmax(best, second, {}, &Tempo::bpm);
    const float mass = best.mass + second.mass;

    TempoPair pair{lower.bpm, higher.bpm, mass > 0 ? lower.mass / mass : 0};
    // Stored first, so that the deviations include this record.
    remember(pair, recent);
    pair.dominantDeviation = deviationOfPositive(recent.dominantBpm);
    pair.otherDeviation = deviationOfPositive(recent.otherBpm);
    pair.shareDeviation = deviationOfPositive(recent.dominantShare);
    return pair;
}

// In whole BPM, or 0 if there is none.
std::size_t tvr5_long_term_tempo(const TempoPair& pair, LongTermHistogram& histogram) {
    // The decay comes before the votes, so this record's votes count in full.
    for (float& value : histogram) {
        value *= kLongTermDecayPerRecord;
    }
    const auto vote = [&](float bpm, float weight) {
        if (bpm > 0) {
            // Slot 0 stands for 1 BPM, so 120.4 BPM votes in slot 119. The check above keeps a
            // missing tempo from indexing below the start.
            histogram[static_cast<std::size_t>(nearestInteger(bpm)) - 1] += weight;
        }
    };
    vote(pair.lowerBpm, pair.lowerShare);
    vote(pair.higherBpm, 1 - pair.lowerShare);

    // Smoothing goes into a copy. The stored histogram stays unsmoothed, or it would blur further
    // with each record.
    LongTermHistogram smoothed;
    tvr5_smooth(histogram, kLongTermWidthBpm, smoothed);
    const HistogramPeaks peaks = tvr5_find_histogram_peaks(smoothed, kLongTermWidthBpm);
    return peaks.count >= 1 ? peaks.best.index + 1 : 0;
}

int signOf(float value) {
    return (value > 0 ? 1 : 0) - (value < 0 ? 1 : 0);
}

// The hops at which the smoothed strength of the onsets turns down. There is at least one.
ValueList onsetPeaks(const SpanValues& strength) {
    constexpr std::size_t kSmootherTaps = 8;

    // The ramp gives a plateau one peak. It also makes one of the first hop of most spans, and
    // stored records count on that.
    constexpr float kRampPerHop = 0.0001F;

    // These taps sum to 4.5 and run twice, so the curve is 20.25 times the strength. The ramp
    // below is small against that.
    SpanValues curve = tvr5_onset_smooth(strength, hannTaps<kSmootherTaps>());
    for (std::size_t t = 0; t < kSpanHops; ++t) {
        curve[t] += kRampPerHop * static_cast<float>(kSpanHops - 1 - t);
    }
    ValueList peaks;
    for (std::size_t t = 0; t < kSpanHops; ++t) {
        // Outside the span the curve counts as 0, so a first hop above 0 is a peak if the curve
        // then falls.
        const float before = t > 0 ? curve[t - 1] : 0;
        const float after = t + 1 < kSpanHops ? curve[t + 1] : 0;
        if (signOf(after - curve[t]) < signOf(curve[t] - before)) {
            peaks.push_back(static_cast<float>(t));
        }
    }
    return peaks;
}

// How far every second peak is off the middle between its neighbours, from 0 to 0.5.
ValueList unevennessOf(const ValueList& peaks) {
    ValueList values;
    // Groups of three share their outer peaks. Peaks at 0, 10 and 40 give |10/40 - 0.5| = 0.25,
    // and fewer than three peaks give no value.
    for (std::size_t i = 0; i + 2 < peaks.size(); i += 2) {
        values.push_back(std::abs((peaks[i + 1] - peaks[i]) / (peaks[i + 2] - peaks[i]) - 0.5F));
    }
    return values;
}

OnsetStatistics tvr5_onset_statistics(const History<PerBand<bool>>& onsets,
                                      std::size_t longTermBpm) {
    const SpanValues strength =
        onsets.span([](const PerBand<bool>& hop) { return std::ranges::count(hop, true); });
    OnsetStatistics statistics{.onsetsPerBand = tvr5_sum(strength) / kLoudnessBands};
    // Without onsets the ramp alone would make a peak, so the other statistics stay 0.
    if (statistics.onsetsPerBand == 0) {
        return statistics;
    }
    const ValueList peaks = onsetPeaks(strength);
    statistics.strengthPerPeak = statistics.onsetsPerBand / static_cast<float>(peaks.size());

    // At 120 BPM a beat lasts half a second, about 43 hops. With no long-term tempo the divisor is
    // 1, and the intervals stay in hops.
    const float beatHops =
        longTermBpm == 0 ? 1 : 60 / static_cast<float>(longTermBpm) * kHopsPerSecond;
    for (std::size_t i = 0; i < statistics.intervals.size(); ++i) {
        const ValueList hops = tvr5_diff(peaks, i + 1);
        statistics.intervals[i] = {tvr5_median(hops) / beatHops, tvr5_std(hops) / beatHops};
    }

    const ValueList unevenness = unevennessOf(peaks);
    statistics.meanUnevenness = tvr5_mean(unevenness);
    statistics.unevennessDeviation = tvr5_std(unevenness);
    return statistics;
}

}  // namespace

Loudness tvr5_loudness_update(const BandPowers& powers, TempoState& state) {
    const Loudness loudness = state.follower.follow(powers);
    state.onsets.push(loudness.onsets);

    // The resonators hear a hop as it enters the span, so that the tempi describe the same audio.
    PerBand<float> input;
    // Must follow the push above, since it reads the span that the push has just moved on. An
    // onset becomes 1 and its absence 0.
    std::ranges::copy(state.onsets[kSpanHops - 1], input.begin());
    tvr5_accumulate_energy(tvr5_resonate(input, state.resonators), state.energies[state.period]);
    return loudness;
}

void tvr5_tempo_period(TempoState& state) {
    state.histogram = {};
    for (std::size_t band = 0; band < kLoudnessBands; ++band) {
        const PerCandidate<float> energies = energiesOfBand(state, band);
        PerCandidate<float> trend;
        tvr5_smooth(energies, kTrendWidth, trend);
        for (std::size_t k = 0; k < kTempoCandidates; ++k) {
            // What counts is the energy above the trend across neighbouring candidates. A band
            // below its trend takes away from the others, so negative sums are cut off only after
            // the last band.
            state.histogram[k] +=
                (energies[k] - trend[k]) * kHistogramWeights[band] / kLoudnessBands;
        }
    }
    for (float& value : state.histogram) {
        value = std::max(value, 0.0F);
    }
    // Moves on only after the histogram has included the period just ended. The next slot holds
    // the oldest period, and is cleared because the coming hops add to it.
    state.period = (state.period + 1) % state.energies.size();
    state.energies[state.period] = {};
}

// Call it once per record, as each call adds to the recent tempi and decays the long-term
// histogram. The long-term tempo already includes this record's pair when it sets the beat for the
// onset statistics.
TempoFeatures tvr5_tempo_fill(TempoState& state) {
    const TempoPair pair = tvr5_tempo_pair(state.histogram, state.recent);
    const std::size_t longTermBpm = tvr5_long_term_tempo(pair, state.longTerm);
    return {pair, tvr5_onset_statistics(state.onsets, longTermBpm)};
}

}  // namespace zpsdk::tvr5
