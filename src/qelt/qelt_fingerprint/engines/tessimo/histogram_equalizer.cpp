/*
 * Replaces each sample by the centred share of its histogram bin. The extremes set the bins, a
 * running sum turns their counts into shares, and each sample's stored bin then looks up its
 * result. The vectors are scratch space that a call overwrites, so one object can't serve two
 * threads at once.
 */
#include "qelt/qelt_fingerprint/engines/tessimo/histogram_equalizer.h"

#include <algorithm>

#include "platform/ipp.h"

namespace zpsdk::tessimo {
namespace {

// One step of a 16-bit sample.
constexpr float kFlatRange = 1;

struct Extremes {
    float min = 1'000'000;
    float max = -1'000'000;
};

Extremes extremesOf(FramePieces frame) {
    Extremes whole;
    for (const std::span<const float> piece : frame) {
        Extremes part;
        platform::ippsMinMax_32f(piece, part.min, part.max);
        whole = {std::min(whole.min, part.min), std::max(whole.max, part.max)};
    }
    return whole;
}

}  // namespace

HistogramEqualizer::HistogramEqualizer(std::size_t frameSamples, std::size_t binCount)
    : binOfSample_(frameSamples), histogram_(binCount), shares_(binCount) {}

void HistogramEqualizer::equalize(FramePieces frame, std::span<float> result) {
    const auto [min, max] = extremesOf(frame);
    // No bins would make size() - 1 wrap in sortIntoBins, and a range of 0 would divide by zero
    // there.
    if (histogram_.empty() || max - min <= kFlatRange) {
        std::ranges::copy(frame[1], std::ranges::copy(frame[0], result.begin()).out);
        return;
    }
    sortIntoBins(frame, min, max - min);
    accumulateShares();
    std::ranges::transform(binOfSample_, result.begin(),
                           [this](std::int32_t bin) { return shares_[bin]; });
}

// The scale takes the highest sample to the last bin, and rounding can't add a whole bin to that.
void HistogramEqualizer::sortIntoBins(FramePieces frame, float min, float range) {
    const float scale = static_cast<float>(histogram_.size() - 1) / range;
    const auto binOf = [=](float sample) {
        return static_cast<std::int32_t>((sample - min) * scale);
    };
    auto next = binOfSample_.begin();
    for (const std::span<const float> piece : frame) {
        next = std::ranges::transform(piece, next, binOf).out;
    }
    std::ranges::fill(histogram_, 0);
    // Counts every stored bin, so the frame must hold exactly frameSamples samples: after a
    // shorter one, bins of an earlier frame would be counted too.
    for (const std::int32_t bin : binOfSample_) {
        ++histogram_[bin];
    }
}

void HistogramEqualizer::accumulateShares() {
    const auto frameSamples = static_cast<float>(binOfSample_.size());
    float share = 0;
    float sumOverSamples = 0;
    for (std::size_t bin = 0; bin < histogram_.size(); ++bin) {
        const auto count = static_cast<float>(histogram_[bin]);
        share += count / frameSamples;
        shares_[bin] = share;
        // Weighting by the count gives the mean over samples, not over bins. Counts of 1 and 3
        // give shares of 0.25 and 1, a mean of 3.25 / 4 = 0.8125, and results of -0.5625 and
        // 0.1875.
        sumOverSamples += count * share;
    }
    platform::ippsSubC_32f_I(sumOverSamples / frameSamples, shares_);
}

}  // namespace zpsdk::tessimo
