// Finds the pitch of a frame in its autocorrelation, and follows it from frame to frame.
#pragma once

#include <cstdint>
#include <span>

#include "qelt/qelt_fingerprint/engines/acr/framing.h"
#include "qelt/qelt_fingerprint/engines/acr/ring.h"

namespace zpsdk::acr {

struct Pitch {
    std::int32_t lag = 0;  // the period in samples; 0 when there is no peak
    float strength = 0;    // the autocorrelation at that lag
    float prominence = 0;  // its height above the envelope at a multiple of the lag, or 0
};

// `correlation` is as long as a frame, and its largest value is 1.
Pitch findPitch(std::span<const float> correlation, const Framing& framing);

// A voice glides from pitch to pitch, while an instrument holds its notes.
class PitchTracker {
public:
    explicit PitchTracker(const RateProfile& profile);

    // Takes the lag of a pitched frame, and tells whether it has been held long enough for music.
    bool follow(std::int32_t lag);

    // Takes a frame without pitch.
    void interrupt();

private:
    [[nodiscard]] float medianLag() const;

    RateProfile profile_;
    AcrRing lags_;
    float previousMedian_ = 0;
    std::uint64_t steadyFrames_ = 0;
};

}  // namespace zpsdk::acr
