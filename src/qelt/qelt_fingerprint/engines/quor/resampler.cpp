/*
 * Computes a low-pass filtered value at just those moments when an output is due. The constructor
 * mirrors the rate's half filter into the full set of taps. process() puts new samples behind the
 * history of earlier calls, lets makeOutputs() step from one due time to the next, then slides the
 * newest history to the front. The phase and the due index carry over between calls, so splitting
 * a stream differently gives the same outputs.
 */
#include "qelt/qelt_fingerprint/engines/quor/resampler.h"

#include <algorithm>

namespace zpsdk::quor {
namespace {

constexpr std::size_t kHistory = Resampler::kLongFilter;
constexpr std::uint32_t kUnitsPerInput = 441;

// One unit of time as a Q15 fraction of an input sample, rounded down.
constexpr std::int32_t kFractionPerUnit = 32768 / kUnitsPerInput;

// The first half of a symmetric low-pass filter in Q15. The magnitudes of a filter's taps add up to
// less than 2^16, so its sum over 16-bit samples fits 32 bits.
struct QuorRateRow {
    std::uint32_t rate;
    std::array<std::int16_t, Resampler::kLongFilter / 2> coefficients;
    std::size_t count = Resampler::kShortFilter / 2;
};

constexpr std::array<QuorRateRow, 8> kRates{{
    {8000, {42, -186, -34, 919, -409, -2968, 3314, 15706}},
    {11025, {2, 183, 252, -550, -1659, 22, 6032, 12099}},
    {16000, {21, -118, -437, -622, 204, 2658, 6074, 8603}},
    {22050, {-113, -157, -135, 297, 1455, 3285, 5240, 6512}},
    {24000, {-107, -113, -12, 502, 1649, 3320, 5028, 6115}},
    {32000, {-12, 73, 355, 1001, 2039, 3303, 4463, 5159}},
    {44100,
     {-20,  -8,   9,    29,   50,   68,   80,   84,  77,  58,   28,   -11,  -56,  -102, -141, -169,
      -178, -166, -130, -71,  5,    93,   182,  262, 319, 344,  328,  267,  162,  20,   -148, -325,
      -490, -621, -696, -694, -600, -406, -111, 274, 735, 1246, 1776, 2291, 2756, 3137, 3408, 3549},
     Resampler::kLongFilter / 2},
    {48000, {140, 277, 666, 1343, 2243, 3206, 4019, 4485}},
}};

const QuorRateRow* findRate(std::uint32_t sampleRate) {
    const auto* row = std::ranges::find(kRates, sampleRate, &QuorRateRow::rate);
    return row != kRates.end() ? row : nullptr;
}

}  // namespace

bool isSupportedRate(std::uint32_t sampleRate) {
    return findRate(sampleRate) != nullptr;
}

// findRate() gives null for a rate outside the table, and its result is dereferenced here, so
// isSupportedRate() has to hold. The division is exact for each rate in the table: 8000 gives 640
// units, and 44100 gives 3528, which is 8 whole inputs.
Resampler::Resampler(std::uint32_t sampleRate) : period_(2 * sampleRate / 25) {
    const QuorRateRow& row = *findRate(sampleRate);
    const auto half = std::span(row.coefficients).first(row.count);
    // The inner copy returns where the first half ended, and the reversed half goes on from there,
    // so the two largest taps meet in the middle.
    std::ranges::reverse_copy(half, std::ranges::copy(half, taps_.begin()).out);
    tapCount_ = 2 * half.size();
}

std::span<const std::int32_t> Resampler::process(std::span<const std::int16_t> samples) {
    std::copy_n(samples.begin(), samples.size(), input_.begin() + kHistory);
    const std::size_t made = tapCount_ == kLongFilter ? makeOutputs<kLongFilter>(samples.size())
                                                      : makeOutputs<kShortFilter>(samples.size());
    // This has to follow the filtering, which reads the unshifted layout. After a call shorter
    // than the history, part of the old history stays in front of the new samples.
    std::shift_left(input_.begin(), input_.begin() + kHistory + samples.size(),
                    std::ssize(samples));
    return std::span(output_).first(made);
}

// The taps and the period stay, so the same rate goes on. The first output is again due at the
// first new sample, with silence before it.
void Resampler::reset() {
    input_.fill(0);
    phase_ = 0;
    due_ = 0;
}

template <std::size_t kTaps>
std::size_t Resampler::makeOutputs(std::size_t inputCount) {
    const std::uint32_t wholeInputs = period_ / kUnitsPerInput;
    const std::uint32_t spareUnits = period_ % kUnitsPerInput;
    std::uint32_t phase = phase_;
    std::size_t due = due_;
    std::size_t made = 0;
    while (due < inputCount) {
        output_[made++] = phase == 0 ? quor_engine_next_sample<kTaps>(kHistory + due)
                                     : quor_engine_interpolate_sample<kTaps>(kHistory + due, phase);
        // Moving on by the spare units shortens the phase, and where it is too short a whole input
        // is borrowed. At 8000 Hz a period is 1 input and 199 units: from phase 0 the next output
        // is due at input 2 with phase 242, as 2 * 441 - 242 = 640, and the one after at input 3
        // with phase 43.
        const std::uint32_t borrow = phase < spareUnits ? 1 : 0;
        phase = phase + borrow * kUnitsPerInput - spareUnits;
        due += wholeInputs + borrow;
    }
    phase_ = phase;
    // The loop leaves `due` at or past the count, so the subtraction cannot wrap.
    due_ = due - inputCount;
    return made;
}

template <std::size_t kTaps>
std::int32_t Resampler::quor_engine_next_sample(std::size_t newest) const {
    // `newest` is an index into the buffer. Even the long filter, ending one sample before the new
    // ones, starts at index 0.
    const auto samples = std::span(input_).subspan(newest + 1 - kTaps, kTaps);
    std::int32_t sum = 0;
    for (std::size_t i = 0; i < kTaps; ++i) {
        sum += taps_[i] * samples[i];
    }
    return sum;
}

template <std::size_t kTaps>
std::int32_t Resampler::quor_engine_interpolate_sample(std::size_t newest,
                                                       std::uint32_t phase) const {
    const std::int32_t before = quor_engine_next_sample<kTaps>(newest - 1);
    const std::int32_t now = quor_engine_next_sample<kTaps>(newest);
    // The difference is shifted before it is multiplied, to keep the product in 32 bits at the
    // cost of its low bits. With a difference of 327680 and phase 242, this adds 10 * 17908 =
    // 179080.
    return now + ((before - now) >> 15) * (static_cast<std::int32_t>(phase) * kFractionPerUnit);
}

}  // namespace zpsdk::quor
