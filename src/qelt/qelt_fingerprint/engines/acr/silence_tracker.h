// Tells which frames are quiet compared with the running mean of the stream's energy.
#pragma once

#include <cstdint>

#include "qelt/qelt_fingerprint/engines/acr/framing.h"

namespace zpsdk::acr {

class SilenceTracker {
public:
    explicit SilenceTracker(const Framing& framing);

    // Takes the mean square of the next hop, and tells whether that is quiet.
    bool track(float energy);

    // As at the start, the usual level counts as background until something rises above it.
    void awaitSound() { awaitingSound_ = true; }

    // A short sound doesn't end a run.
    [[nodiscard]] float quietRunSeconds() const;

private:
    [[nodiscard]] float threshold() const;

    Framing framing_;
    float averagingFrames_;
    std::int64_t longestInterruption_;  // frames

    float smoothedEnergy_ = 0;
    float smoothedWeight_ = 0;  // makes up for the frames that a young stream lacks
    std::int64_t quietRun_ = 0;
    std::int64_t loudRun_ = 0;
    bool awaitingSound_ = true;
};

}  // namespace zpsdk::acr
