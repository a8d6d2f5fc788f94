/*
 * Takes mono audio one hop at a time, evens out its level, and feeds the spectra of the last two
 * hops to the four feature groups, whose running state lives in AnalysisState. Within a hop, the
 * band powers that come out of the cepstrum step give the loudness, and the loudness drives the
 * onsets, so that order is fixed. Every 64 hops the tempo is brought up to date, and from hop 384
 * on the groups are then read out as a record.
 */
#include "qelt/qelt_fingerprint/engines/tvr5/analysis.h"

#include <algorithm>
#include <cmath>

#include "qelt/qelt_fingerprint/engines/tvr5/scalar_math.h"

namespace zpsdk::tvr5 {
namespace {

// 64 hops of 128 samples at 11025 Hz make 0.74 s, and the first record comes after 4.46 s.
constexpr std::uint64_t kPeriodHops = 64;
constexpr std::uint64_t kFirstRecordHop = 384;

constexpr float kEnvelopeDecay = 0.99999094F;  // per sample: a half in 6.9 s
constexpr float kTargetPeak = 32000;
constexpr float kMaxGain = 10;

void advanceWindow(const Block& block, std::array<float, kWindowSamples>& window) {
    std::copy_n(&window[kHopSamples], kHopSamples, window.begin());
    std::ranges::copy(block, &window[kHopSamples]);
}

void tvr5_analyse_hop(AnalysisState& state) {
    // The first weight is 0, so the difference needs no sample from before the window.
    const auto& weights = hannWindow<kWindowSamples>();
    std::array<float, kWindowSamples> signal;
    std::array<float, kWindowSamples> difference;
    signal[0] = difference[0] = 0;
    for (std::size_t n = 1; n < kWindowSamples; ++n) {
        signal[n] = state.window[n] * weights[n];
        difference[n] = (state.window[n] - state.window[n - 1]) * weights[n];
    }
    const Spectrum power = tvr5_power_spectrum(state.hopFft, signal);
    const Spectrum differencePower = tvr5_power_spectrum(state.hopFft, difference);

    tvr5_chroma_update(power, differencePower, state.chroma);
    const BandPowers bands = tvr5_band_cepstrum_update(power, state.cepstrum);
    const Loudness loudness = tvr5_loudness_update(bands, state.tempo);
    tvr5_onset_update(loudness, state.events);
}

}  // namespace

Block tvr5_gain_control(const Block& block, float& envelope) {
    // Only the envelope depends on the sample before, so it has a loop to itself.
    Block peaks;
    float peak = envelope;
    for (std::size_t i = 0; i < kHopSamples; ++i) {
        peaks[i] = peak = std::max(peak * kEnvelopeDecay, std::abs(block[i]));
    }
    envelope = peak;

    Block amplified;
    for (std::size_t i = 0; i < kHopSamples; ++i) {
        // A peak of 16000 gets a gain of 2. Below a peak of 3200 the gain stays at 10, which also
        // keeps silence from dividing by 0.
        amplified[i] = block[i] * (kTargetPeak / std::max(peaks[i], kTargetPeak / kMaxGain));
    }
    return amplified;
}

std::optional<Record> tvr5_process_block(AnalysisState& state, const Block& block) {
    advanceWindow(tvr5_gain_control(block, state.gainEnvelope), state.window);
    tvr5_analyse_hop(state);
    if (++state.hopCount % kPeriodHops != 0) {
        return std::nullopt;
    }
    // Runs at hops 64 to 320 as well, before there is a record to fill.
    tvr5_tempo_period(state.tempo);
    if (state.hopCount < kFirstRecordHop) {
        return std::nullopt;
    }
    return Record{
        .cepstrum = tvr5_band_cepstrum_fill(state.cepstrum, state.spanFft),
        .events = tvr5_onset_fill(state.events, state.spanFft),
        .chroma = tvr5_chroma_fill(state.chroma),
        .tempo = tvr5_tempo_fill(state.tempo),
    };
}

}  // namespace zpsdk::tvr5
