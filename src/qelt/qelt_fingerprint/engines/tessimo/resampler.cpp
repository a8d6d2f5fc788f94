/*
 * Runs a polyphase filter over a history that joins the end of one input to the start of the next.
 * Creation designs the taps and works out how many zeros stand before the signal. Processing
 * appends input, filters, and slides what is left to the front, until input or output runs out.
 * The history and phase carry over between calls, so a resampler serves one signal until it is
 * reset.
 */
#include "qelt/qelt_fingerprint/engines/tessimo/resampler.h"

#include <algorithm>
#include <vector>

#include "platform/ipp.h"
#include "qelt/qelt_fingerprint/engines/tessimo/lowpass.h"

namespace zpsdk::tessimo {
namespace {

// The inputs that are filtered at a time: few enough to stay in the nearest cache.
constexpr std::size_t kBlockSamples = 4096;

std::size_t dividedRoundingUp(std::size_t value, std::size_t divisor) {
    return (value + divisor - 1) / divisor;
}

// Copies as much as fits, and returns how much that is.
std::size_t copySome(std::span<const float> from, std::span<float> to) {
    const std::size_t count = std::min(from.size(), to.size());
    std::copy_n(from.begin(), count, to.begin());
    return count;
}

// Makes what outputs the history allows, and forgets the inputs that no later one needs.
std::size_t filterHistory(TessimoResampler& resampler, const platform::PolyphaseFilter& filter,
                          std::span<float> output) {
    const std::span<float> pending = std::span(resampler.history).first(resampler.pending);
    const auto [advance, produced] = filter.run(pending, output, resampler.phase);
    resampler.pending -= advance;
    // The next output's window must start at the front of the history. The ranges may overlap,
    // hence a move.
    platform::ippsMove_32f(pending.last(resampler.pending), pending.first(resampler.pending));
    return produced;
}

}  // namespace

TessimoResampler tessimo_resampler_create(Ratio ratio) {
    TessimoResampler resampler;
    resampler.ratio = ratio;
    if (ratio == Ratio{1, 1}) {
        return resampler;
    }
    const std::vector<float> taps = lowpassFor(ratio);
    const std::size_t window = resampler.filter.emplace(taps, ratio.up, ratio.down).windowLength();
    const std::size_t unweighted = window - dividedRoundingUp(taps.size(), ratio.up);
    // Half the taps is the filter's delay. Ratio{1, 2} has 42 taps, so it is 42 / 2 / 2 = 10
    // outputs, or 20 inputs of zeros. With the unweighted ones they never exceed a window, so they
    // fit the history.
    const std::size_t delayInOutputs = taps.size() / 2 / ratio.down;
    resampler.startingZeros =
        unweighted + tessimo_resampler_input_needed(resampler, delayInOutputs);
    resampler.history.resize(window + kBlockSamples);
    tessimo_resampler_reset(resampler);
    return resampler;
}

void tessimo_resampler_reset(TessimoResampler& resampler) {
    std::fill_n(resampler.history.begin(), resampler.startingZeros, 0.0F);
    resampler.pending = resampler.startingZeros;
    resampler.phase = 0;
}

std::size_t tessimo_resampler_input_needed(const TessimoResampler& resampler, std::size_t outputs) {
    // Rounds up: 3 outputs at Ratio{2, 5} span 7.5 inputs and need 8.
    return dividedRoundingUp(outputs * resampler.ratio.down, resampler.ratio.up);
}

Progress tessimo_resampler_process(TessimoResampler& resampler, std::span<const float> input,
                                   std::span<float> output) {
    if (!resampler.filter) {
        const std::size_t count = copySome(input, output);
        return {.consumed = count, .produced = count};
    }
    const platform::PolyphaseFilter& filter = *resampler.filter;
    const std::size_t window = filter.windowLength();
    Progress done;
    // Runs once even without input, as a window kept from the last call may still give an output.
    do {
        const std::size_t taken = copySome(input.subspan(done.consumed),
                                           std::span(resampler.history).subspan(resampler.pending));
        resampler.pending += taken;
        done.consumed += taken;
        done.produced += filterHistory(resampler, filter, output.subspan(done.produced));
    } while (done.consumed < input.size() && resampler.pending < window);

    // More than a window is left only when the output is full. The caller keeps that part.
    const std::size_t surplus = resampler.pending - std::min(resampler.pending, window);
    resampler.pending -= surplus;
    done.consumed -= surplus;
    return done;
}

}  // namespace zpsdk::tessimo
