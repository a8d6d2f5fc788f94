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

}  // namespace

TessimoResampler::TessimoResampler(Ratio ratio) : ratio_(ratio) {
    if (ratio == Ratio{1, 1}) {
        return;
    }
    const std::vector<float> taps = lowpassFor(ratio);
    const std::size_t window = filter_.emplace(taps, ratio.up, ratio.down).windowLength();
    const std::size_t unweighted = window - dividedRoundingUp(taps.size(), ratio.up);
    const std::size_t delayInOutputs = taps.size() / 2 / ratio.down;
    startingZeros_ = unweighted + inputNeeded(delayInOutputs);
    history_.resize(window + kBlockSamples);
    reset();
}

void TessimoResampler::reset() {
    std::fill_n(history_.begin(), startingZeros_, 0.0F);
    pending_ = startingZeros_;
    phase_ = 0;
}

std::size_t TessimoResampler::inputNeeded(std::size_t outputs) const {
    return dividedRoundingUp(outputs * ratio_.down, ratio_.up);
}

Progress TessimoResampler::process(std::span<const float> input, std::span<float> output) {
    if (!filter_) {
        const std::size_t count = copySome(input, output);
        return {.consumed = count, .produced = count};
    }
    const std::size_t window = filter_->windowLength();
    Progress done;
    do {
        const std::size_t taken =
            copySome(input.subspan(done.consumed), std::span(history_).subspan(pending_));
        pending_ += taken;
        done.consumed += taken;
        done.produced += filterHistory(output.subspan(done.produced));
    } while (done.consumed < input.size() && pending_ < window);

    // More than a window is left only when the output is full. The caller keeps that part.
    const std::size_t surplus = pending_ - std::min(pending_, window);
    pending_ -= surplus;
    done.consumed -= surplus;
    return done;
}

std::size_t TessimoResampler::filterHistory(std::span<float> output) {
    const std::span<float> pending = std::span(history_).first(pending_);
    const auto [advance, produced] = filter_->run(pending, output, phase_);
    pending_ -= advance;
    platform::ippsMove_32f(pending.last(pending_), pending.first(pending_));
    return produced;
}

}  // namespace zpsdk::tessimo
