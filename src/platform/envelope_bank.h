// Splits a signal into bands and follows the amplitude of each. The bands run side by side in the
// lanes of a vector, with the very arithmetic of one single-precision biquad after another.
#pragma once

#include <array>
#include <span>

#include "platform/kernel_table.h"

namespace platform {

// y[i] = b0 x[i] + b1 x[i-1] + b2 x[i-2] - a1 y[i-1] - a2 y[i-2], added up from left to right.
struct Biquad {
    float b0, b1, b2, a1, a2;
};

struct BandFilter {
    float gain;  // applied after the sections
    std::array<Biquad, kBandSections> sections;
};

class EnvelopeBank {
public:
    // Takes the first kBankLanes bands. A band's envelope is its magnitude, through the smoother.
    EnvelopeBank(std::span<const BandFilter> bands, const Biquad& smoother);

    // The highest value of each envelope during these samples, which go on from the previous ones.
    // Silence is only as fast as sound under a FloatModeGuard.
    std::array<float, kBankLanes> follow(std::span<const float> samples);

    void reset() { history_ = {}; }

private:
    BankTables tables_{};
    BankHistory history_{};
};

}  // namespace platform
