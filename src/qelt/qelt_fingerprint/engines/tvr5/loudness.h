// The smoothed loudness of four bands, and the onsets where it jumps.
#pragma once

#include "qelt/qelt_fingerprint/engines/tvr5/dimensions.h"

namespace zpsdk::tvr5 {

struct Loudness {
    PerBand<float> levels;
    PerBand<bool> onsets;
};

class LoudnessFollower {
public:
    // Once per hop.
    Loudness follow(const BandPowers& powers);

private:
    struct Band {
        float previous = 0;
        float beforePrevious = 0;
        bool rising = false;  // one rise is one onset, however long it lasts
    };

    PerBand<Band> bands_;
    bool started_ = false;
};

}  // namespace zpsdk::tvr5
