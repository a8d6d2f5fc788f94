// Sorting a sound event into one of two classes by the shape of its loudness curve.
#pragma once

#include <array>
#include <cstddef>

#include "qelt/qelt_fingerprint/engines/tvr5/statistics.h"

namespace zpsdk::tvr5 {

// Positions in the curve, in order of time.
struct EventSegments {
    std::size_t attackStart;
    std::size_t attackEnd;
    std::size_t decayStart;
    std::size_t decayEnd;

    bool operator==(const EventSegments&) const = default;
};

// The duration and the slope of the part between attack and decay, the mean of the attack, and the
// ratio of the means of the two.
using EventShape = std::array<float, 4>;

struct Posteriors {
    float first;
    float second;
};

// A curve has 3 to kSpanHops values, of which the first and the last are 0.
EventSegments tvr5_event_segment(Values curve);
EventShape tvr5_event_shape(Values curve, const EventSegments& segments);

// Both are near 0 for a shape that is far from either class.
Posteriors tvr5_event_classify(const EventShape& shape);

}  // namespace zpsdk::tvr5
