#include "qelt/qelt_fingerprint/engines/acr/silence_tracker.h"

namespace zpsdk::acr {
namespace {

// These two are counted in whole frames but spent in hops, so each lasts half as long.
constexpr double kAveragingSeconds = 30;
constexpr double kInterruptionSeconds = 0.4;

// After this much quiet, the mean energy is that of the background rather than of the sound.
constexpr float kBackgroundSeconds = 10;

// The energy below which a frame is quiet, relative to the mean.
constexpr float kAboveBackground = 1.41F;
constexpr float kBelowSound = 0.125F;

std::uint32_t wholeFramesIn(double seconds, const Framing& framing) {
    return nearest(framing.sampleRate * seconds / framing.frameSize);
}

}  // namespace

SilenceTracker::SilenceTracker(const Framing& framing)
    : framing_(framing),
      averagingFrames_(static_cast<float>(wholeFramesIn(kAveragingSeconds, framing))),
      longestInterruption_(wholeFramesIn(kInterruptionSeconds, framing)) {}

bool SilenceTracker::track(float energy) {
    smoothedEnergy_ = ((averagingFrames_ - 1) * smoothedEnergy_ + energy) / averagingFrames_;
    smoothedWeight_ = ((averagingFrames_ - 1) * smoothedWeight_ + 1) / averagingFrames_;

    if (energy < threshold()) {
        ++quietRun_;
        loudRun_ = 0;
    } else {
        awaitingSound_ = false;
        if (++loudRun_ > longestInterruption_) {
            quietRun_ = 0;
        }
    }
    return energy < threshold();  // which this very frame may have moved
}

float SilenceTracker::quietRunSeconds() const {
    return static_cast<float>(framing_.seconds(quietRun_));
}

float SilenceTracker::threshold() const {
    const bool inBackground = awaitingSound_ || quietRunSeconds() >= kBackgroundSeconds;
    return (inBackground ? kAboveBackground : kBelowSound) * (smoothedEnergy_ / smoothedWeight_);
}

}  // namespace zpsdk::acr
