// Brings mono samples down to the analysis rate, a block at a time.
//
// Output i of the stream is the low-pass filter at input floor(i * rate / 11025), without
// interpolation. The filter runs at 11025 Hz too.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "qelt/qelt_fingerprint/engines/tvr5/dimensions.h"

namespace zpsdk::tvr5 {

bool isAcceptedRate(std::uint32_t sampleRate);

class Decimator {
public:
    static constexpr std::size_t kTaps = 16;

    // The rate must be an accepted one.
    explicit Decimator(std::uint32_t sampleRate);

    // Takes samples until the next block has all of its own, and returns the rest.
    std::span<const float> take(std::span<const float> samples);

    [[nodiscard]] bool blockReady() const { return filled_ == inputsOfBlock(); }

    // Gives up the block that is ready.
    Block tvr5_decimate();

private:
    static constexpr std::uint32_t kHighestRate = 96000;
    static constexpr std::size_t kMostInputs = kHopSamples * kHighestRate / kAnalysisRate + 1;

    [[nodiscard]] std::size_t inputsOfBlock() const;

    std::uint32_t sampleRate_;
    std::array<float, kTaps> taps_{};
    std::array<float, kTaps + kMostInputs> inputs_{};  // the filter's history, then the block's own
    std::size_t filled_ = 0;
    std::size_t phase_ = 0;  // of the block's first output, in 11025ths of an input
};

}  // namespace zpsdk::tvr5
