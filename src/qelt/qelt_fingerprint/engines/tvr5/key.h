// The musical key that fits accumulated chroma best.
#pragma once

#include <array>
#include <cstddef>

namespace zpsdk::tvr5 {

// Class 0 is that of 440 Hz, and the others follow in semitones.
constexpr std::size_t kPitchClasses = 12;
using Chroma = std::array<float, kPitchClasses>;

struct Key {
    float mode;      // 1 for major and -1 for minor
    float distance;  // steps on the circle of fifths from C major or A minor, 0 to 6
};

struct Keys {
    Key recent;   // from all three vectors
    Key overall;  // from the sum alone
};

// All values are positive.
Keys tvr5_estimate_key(const Chroma& sum, const Chroma& positionWeightedSum,
                       const Chroma& slowAverage);

}  // namespace zpsdk::tvr5
