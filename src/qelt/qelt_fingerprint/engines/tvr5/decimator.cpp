/*
 * Filters and thins the input to 11025 Hz in blocks of 128 outputs. Samples are taken until the
 * block has its inputs, then it is decimated, which frees the buffer for the next. Two things
 * carry over from block to block: the last 16 inputs, as the filter's history, and the phase,
 * which keeps the output positions exact at rates that are no multiple of 11025.
 */
#include "qelt/qelt_fingerprint/engines/tvr5/decimator.h"

#include <algorithm>

namespace zpsdk::tvr5 {
namespace {

struct LowPass {
    std::uint32_t sampleRate;
    std::array<float, Decimator::kTaps / 2> firstHalf;  // the second mirrors it, and all sum to 1
};

constexpr std::array<LowPass, 8> kFilters{{
    {11025,
     {0.0019678785F, -0.0018836792F, 0.00047752482F, 0.0071229367F, -0.027827753F, 0.072885707F,
      -0.17490222F, 0.6221596F}},
    {16000,
     {0.0028132363F, 0.0011402451F, -0.013134224F, 0.015580425F, 0.029610157F, -0.095819913F,
      0.037630569F, 0.52217948F}},
    {22050,
     {-0.0032430049F, 0.00095948763F, 0.013475481F, 0.0036092419F, -0.051634651F, -0.040120367F,
      0.16381855F, 0.41313526F}},
    {24000,
     {-0.0012995704F, 0.0046540331F, 0.010663443F, -0.010771602F, -0.053035986F, -0.012799111F,
      0.17886309F, 0.3837257F}},
    {32000,
     {0.0029786862F, 0.00057187304F, -0.010333584F, -0.026789235F, -0.015444042F, 0.061869346F,
      0.19162135F, 0.29552561F}},
    {44100,
     {-0.0027547646F, -0.0058714636F, -0.0094592441F, -0.0018110875F, 0.032437019F, 0.096308187F,
      0.17041431F, 0.22073704F}},
    {48000,
     {-0.0033806607F, -0.0053402446F, -0.0060339835F, 0.0055737039F, 0.040822059F, 0.099315904F,
      0.16338767F, 0.20565556F}},
    {96000,
     {0.0029717484F, 0.0068717482F, 0.018056277F, 0.038640048F, 0.067212313F, 0.098722793F,
      0.12588827F, 0.14163679F}},
}};

auto findFilter(std::uint32_t sampleRate) {
    return std::ranges::find(kFilters, sampleRate, &LowPass::sampleRate);
}

}  // namespace

bool isAcceptedRate(std::uint32_t sampleRate) {
    return findFilter(sampleRate) != kFilters.end();
}

Decimator::Decimator(std::uint32_t sampleRate) : sampleRate_(sampleRate) {
    // A rate outside the table would make this read past its end, so isAcceptedRate has to hold
    // first.
    const auto& half = findFilter(sampleRate)->firstHalf;
    std::ranges::copy(half, taps_.begin());
    std::ranges::copy(half, taps_.rbegin());
}

std::size_t Decimator::inputsOfBlock() const {
    // At 16000 Hz the first block needs 2048000 / 11025 = 185 inputs and leaves a phase of 8375,
    // so the second needs 186.
    return (phase_ + kHopSamples * sampleRate_) / kAnalysisRate;
}

std::span<const float> Decimator::take(std::span<const float> samples) {
    const std::size_t count = std::min(samples.size(), inputsOfBlock() - filled_);
    std::copy_n(samples.begin(), count, &inputs_[kTaps + filled_]);
    filled_ += count;
    return samples.subspan(count);
}

Block Decimator::tvr5_decimate() {
    Block block;
    for (std::size_t i = 0; i < kHopSamples; ++i) {
        // Rates are at least 11025 Hz, so the newest input of the last output is still inside the
        // block. The 15 before it reach back at most into the history.
        const std::size_t newest = kTaps + (phase_ + i * sampleRate_) / kAnalysisRate;
        float sum = 0;
        for (std::size_t t = 0; t < kTaps; ++t) {
            sum += taps_[t] * inputs_[newest - t];
        }
        block[i] = sum;
    }
    // The last 16 inputs end at kTaps + filled_ and so start at filled_. They have to move before
    // filled_ is cleared.
    std::copy_n(&inputs_[filled_], kTaps, inputs_.begin());
    filled_ = 0;
    phase_ = (phase_ + kHopSamples * sampleRate_) % kAnalysisRate;
    return block;
}

}  // namespace zpsdk::tvr5
