/*
 * Keeps running sums over a circular window, so each sample costs the same whatever the window's
 * width. Each push updates the mean, then the average distance from it, and compares that with the
 * height. The count of loud samples lasts across calls: while it is 0 all is leading silence, and
 * once it suffices no more samples are examined.
 */
#include "qelt/qelt_fingerprint/engines/tessimo/signal_detector.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <utility>

namespace zpsdk::tessimo {

TessimoSignalDetector::TessimoSignalDetector(const TessimoConfig& config)
    : height_(config.minSignalHeight),
      clip_(config.signalClipThreshold),
      window_(config.minSignalWidth) {}

void TessimoSignalDetector::reset() {
    filled_ = false;
    loudSamples_ = 0;
}

std::size_t TessimoSignalDetector::run(std::span<const float> samples) {
    if (!filled_) {
        fillWindow(samples);
    }
    std::size_t silent = loudSamples_ == 0 ? samples.size() : 0;
    for (std::size_t i = 0; i < samples.size() && !heardEnough(); ++i) {
        if (push(samples[i])) {
            if (loudSamples_ == 0) {
                // With a window of 64, a first loud sample at 100 leaves 68 silent ones, and one
                // at 10 leaves none.
                silent = i - std::min(i, window_.size() / 2);
            }
            ++loudSamples_;
        }
    }
    return silent;
}

// Starting from the first samples, not from zeros, keeps a constant offset from sounding loud.
void TessimoSignalDetector::fillWindow(std::span<const float> samples) {
    sums_ = {};
    for (std::size_t i = 0; i < window_.size(); ++i) {
        window_[i] = {.value = i < samples.size() ? static_cast<std::int64_t>(samples[i]) : 0};
        sums_.value += window_[i].value;
    }
    position_ = 0;
    filled_ = true;
}

bool TessimoSignalDetector::push(float sample) {
    Entry& entry = window_[position_];
    // The mask, like the shift in meanOf, needs a window size that is a power of two.
    position_ = (position_ + 1) & (window_.size() - 1);

    const auto value = static_cast<std::int64_t>(sample);
    // The sum must take in the new value before the mean is read. Sums of integers are exact, so
    // no error builds up over a long stream.
    sums_.value += value - std::exchange(entry.value, value);
    const std::int64_t deviation = std::min(std::abs(value - meanOf(sums_.value)), clip_);
    sums_.deviation += deviation - std::exchange(entry.deviation, deviation);
    return meanOf(sums_.deviation) > height_;
}

// Rounds towards zero, as a division does, at the cost of a shift.
std::int64_t TessimoSignalDetector::meanOf(std::int64_t sum) const {
    // Shifting -7 right by 2 would give -2. Shifting its magnitude gives -1, as -7 / 4 does.
    const std::int64_t magnitude = std::abs(sum) >> std::countr_zero(window_.size());
    return sum < 0 ? -magnitude : magnitude;
}

}  // namespace zpsdk::tessimo
