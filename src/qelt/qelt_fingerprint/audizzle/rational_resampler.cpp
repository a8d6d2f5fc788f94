/*
 * Resamples a stream with IPP's fixed polyphase filter, designed from a quality level by Kaiser's
 * formulas. Input is copied piecewise into a history buffer, the filter makes every output whose
 * surroundings have arrived, and samples no longer needed are dropped from the front. The history
 * and the time of the next output live on between calls, so a stream must go through one object in
 * order, with reset() before an unrelated one.
 */
#include "qelt/qelt_fingerprint/audizzle/rational_resampler.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <span>

#include "platform/elementary.h"
#include "platform/ipp.h"
#include "qelt/qelt_fingerprint/audizzle/arrays.h"
#include "qelt/qelt_fingerprint/audizzle/exceptions.h"
#include "qelt/qelt_fingerprint/audizzle/scalar_math.h"

namespace audizzle {
namespace {

constexpr double kRollOff = 0.95;

// The history buffer takes in this many half filter lengths at a time.
constexpr std::size_t kBlockHalves = 10;

struct FilterDesign {
    double transitionWidth;  // as a share of the lower Nyquist frequency
    double attenuationDb;
    platform::AlgorithmHint hint;

    // Kaiser's formula gives the length at the up-sampled rate, where only one tap in `up` meets an
    // input sample.
    std::size_t taps(std::uint32_t up, std::uint32_t down) const {
        // The rounding up below divides by `up`. A length of 0 is left for the IPP initialization
        // to judge.
        if (up == 0) {
            return 0;
        }
        const double radians = kPi<double> / std::max(up, down) * transitionWidth;
        const auto upsampledTaps =
            static_cast<std::size_t>((attenuationDb - 8) / (2.285 * radians));
        // Rounded up. For quality 0 and 1 / 8, radians is about 0.0393 and the length 46.5 /
        // 0.0897, so 518 taps. For 2 / 1 it is 129 at the up-sampled rate, hence 65 taps.
        return (upsampledTaps + up - 1) / up;
    }

    // Kaiser's fit of the window shape to the attenuation: 54.5 dB gives about 5.05 and 100 dB
    // about 10.06. Up to 21 dB the result is 0, a rectangular window, and the clamp keeps a
    // negative base out of the power.
    double kaiserBeta() const {
        if (attenuationDb > 50) {
            return 0.1102 * (attenuationDb - 8.7);
        }
        const double excessDb = std::max(attenuationDb - 21, 0.0);
        return 0.5842 * platform::pow(excessDb, 0.4) + 0.07886 * excessDb;
    }
};

FilterDesign designFor(std::uint32_t quality) {
    switch (quality) {
        case 1: return {0.01, 54.5, platform::AlgorithmHint::fast};
        case 2: return {0.01, 100, platform::AlgorithmHint::accurate};
        default: return {0.1, 54.5, platform::AlgorithmHint::fast};
    }
}

void check(platform::IppStatus status) {
    if (status < 0) {
        throw IPPError("Failed to initialize IPP resampler", status);
    }
}

}  // namespace

class RationalResamplerPImpl {
public:
    RationalResamplerPImpl(std::uint32_t up, std::uint32_t down, const FilterDesign& design)
        : up_(up), down_(down), taps_(design.taps(up, down)), half_(taps_ / 2) {
        platform::PolyphaseResampler* made = nullptr;
        // IPP takes the input rate first, so `down` comes before `up`. The pointer gets its owner
        // only after the status has passed.
        check(platform::ippsResamplePolyphaseFixedInitAlloc_32f(made, down, up, taps_, kRollOff,
                                                                design.kaiserBeta(), design.hint));
        polyphase_.reset(made);
        // Half a filter of past samples, then the block, then 2 spare places, which leave room
        // even if half_ is 0. With 518 taps that is 259 + 2590 + 2 = 2851.
        history_.resize(half_ + kBlockHalves * half_ + 2);
        reset();
    }

    std::size_t taps() const { return taps_; }

    // For 1000 inputs at 1 / 8 with 518 taps the estimate is 125 + 259 + 2 = 386, well above the
    // 125 that can be made.
    std::uint64_t outputSize(std::size_t inputLength) const {
        const float estimate =
            static_cast<float>(up_) * static_cast<float>(inputLength) / static_cast<float>(down_) +
            static_cast<float>(half_) + 2;
        // For hundreds of millions of outputs, single precision could round below what is made.
        return std::max(static_cast<std::uint64_t>(estimate), mostOutputs(inputLength));
    }

    std::size_t process(std::span<const float> in, float* out) {
        const std::span<float> room(out, mostOutputs(in.size()));
        std::size_t total = 0;
        while (!in.empty()) {
            const std::size_t taken = std::min(in.size(), history_.size() - filled_);
            copy(&history_[filled_], in.data(), taken);
            filled_ += taken;
            in = in.subspan(taken);

            std::size_t made = 0;
            // Advances time_ to the next output that still lacks input, and sets `made` to the
            // number written.
            check(platform::ippsResamplePolyphaseFixed_32f(std::span(history_).first(filled_),
                                                           room.subspan(total), 1, time_, made,
                                                           *polyphase_));
            total += made;
            dropUsedHistory();
        }
        return total;
    }

    void reset() {
        // Zeros stand in for the samples before the stream, so the first output falls on the first
        // input with a full left half of the filter.
        zero(history_.data(), half_);
        filled_ = half_;
        time_ = {half_, 0};
    }

private:
    // The quotient rounded up, since a block may start just before an output time: at 1 / 8, 1001
    // inputs can give 126 outputs. The 64-bit parameter keeps the product from wrapping at 32
    // bits.
    std::uint64_t mostOutputs(std::uint64_t inputLength) const {
        return (inputLength * up_ + down_ - 1) / down_;
    }

    // The filter is far longer than the step between outputs, so the next one never skips input.
    void dropUsedHistory() {
        // The next output reaches back half_ samples, and anything older is done with. With half_
        // at 259 and the next output at 2600, 2341 samples go. The rest may overlap its new place,
        // hence a move, and the phase in time_ stays as it is.
        const std::size_t used = time_.sample - half_;
        filled_ -= used;
        platform::ippsMove_32f({&history_[used], filled_}, {history_.data(), filled_});
        time_.sample = half_;
    }

    std::uint32_t up_;
    std::uint32_t down_;
    std::size_t taps_;
    std::size_t half_;
    platform::PolyphaseResamplerPtr polyphase_;
    Array history_;
    std::size_t filled_ = 0;
    platform::ResampleTime time_;  // of the next output, within the history
};

void findResampleRatio(std::uint32_t fromRate, std::uint32_t toRate, std::uint32_t& up,
                       std::uint32_t& down) {
    // 5512.5 is half of 11025, so 44100 gives exactly 1 / 8. The nominal 5512 would give 1378 /
    // 11025.
    if (toRate == 5512 && (fromRate == 11025 || fromRate == 22050 || fromRate == 44100)) {
        up = 1;
        down = 2 * fromRate / 11025;
        return;
    }
    // The gcd is 0 if both rates are 0, and the floor of 1 avoids dividing by it.
    const std::uint32_t common = std::max(std::gcd(fromRate, toRate), 1U);
    up = toRate / common;
    down = fromRate / common;
}

RationalResampler::RationalResampler(std::uint32_t up, std::uint32_t down, std::uint32_t quality)
    : impl_(std::make_unique<RationalResamplerPImpl>(up, down, designFor(quality))) {}

// Defaulted here because destroying impl_ needs the complete RationalResamplerPImpl.
RationalResampler::RationalResampler(RationalResampler&&) noexcept = default;
RationalResampler& RationalResampler::operator=(RationalResampler&&) noexcept = default;
RationalResampler::~RationalResampler() = default;

std::uint64_t RationalResampler::getFilterLength() const {
    return impl_->taps();
}

std::uint64_t RationalResampler::getOutputSize(std::size_t inputLength) const {
    return impl_->outputSize(inputLength);
}

std::uint64_t RationalResampler::process(const float* in, std::size_t n, float* out) {
    return impl_->process({in, n}, out);
}

void RationalResampler::reset() {
    impl_->reset();
}

}  // namespace audizzle
